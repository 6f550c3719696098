#include "race/RaceInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "race/RaceScene.h"
#include "race/Tuning.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

// Where along a segment (0..1) the point nearest (x, y) lies: the projection
// divided by the length, clamped. A projection before the start or past the
// end (most of the segments looked at) clamps without the division: the
// quotient would be at most 0 or at least 1 all the same (at most a zero's
// sign differs, which neither the distance nor the progress shows).
double alongSegment(const RacingLine::Segment& g, double x, double y) {
    if (!(g.len2 > 0)) return 0;
    const double projection = (x - g.ax) * g.dx + (y - g.ay) * g.dy;
    if (projection <= 0) return 0;
    if (projection >= g.len2) return 1;
    return std::clamp(projection / g.len2, 0.0, 1.0);
}

// Squared distance from (x, y) to a segment, and where along it (0..1).
double toSegment(const RacingLine::Segment& g, double x, double y, double& t) {
    t = alongSegment(g, x, y);
    double px = g.ax + t * g.dx - x, py = g.ay + t * g.dy - y;
    return px * px + py * py;
}

// Segments looked at behind and ahead of the one a car was on.
constexpr int kSearchBehind = 2, kSearchAhead = 5;

}  // namespace

// ---- Progress ---------------------------------------------------------------------

RacingLine::RacingLine(const std::vector<std::pair<double, double>>& points) {
    const std::size_t n = points.size();
    segments_.reserve(n);
    for (std::size_t a = 0; a < n; ++a) {
        auto [ax, ay] = points[a];
        auto [bx, by] = points[a + 1 == n ? 0 : a + 1];
        Segment g{ax, ay, bx - ax, by - ay, 0};
        g.len2 = g.dx * g.dx + g.dy * g.dy;
        segments_.push_back(g);
    }
}

void LineProgress::update(const RacingLine& line, double x, double y, double raceTime) {
    const int n = line.size();
    if (n < 2) return;
    int from = 0, to = n - 1;
    if (started_) {
        int cur = static_cast<int>(std::floor(along_));
        from = cur - kSearchBehind;
        to = cur + kSearchAhead;
    }
    double best = std::numeric_limits<double>::infinity(), bestAlong = along_;
    // Segment i of the loop is i modulo n: one division for the first, then
    // counted on (a division a segment costs more than the segment itself).
    int a = from % n;
    if (a < 0) a += n;
    for (int i = from; i <= to; ++i, a = a + 1 == n ? 0 : a + 1) {
        double t = 0;
        double d = toSegment(line[a], x, y, t);
        if (d < best) {
            best = d;
            bestAlong = i + t;
        }
    }
    along_ = bestAlong;
    int whole = static_cast<int>(std::floor(along_));
    if (!started_) {
        started_ = true;
        base_ = whole;
        furthest_ = whole;
        times_.assign(1, raceTime);
        return;
    }
    while (furthest_ < whole) {
        ++furthest_;
        times_.push_back(raceTime);
    }
}

double LineProgress::timeAt(int k) const {
    int i = k - base_;
    return i >= 0 && i < static_cast<int>(times_.size()) ? times_[i] : -1;
}

void LineProgress::alignTo(const LineProgress& other, int pointCount) {
    double shift = 0;
    if (along_ - other.along_ > pointCount / 2.0) shift = -pointCount;
    if (other.along_ - along_ > pointCount / 2.0) shift = pointCount;
    along_ += shift;
    base_ += static_cast<int>(shift);
    furthest_ += static_cast<int>(shift);
}

// ---- Texts ------------------------------------------------------------------------

std::string lapText(int playerLap) {
    int laps = kFinishedLap - 1;
    return "lap " + std::to_string(std::clamp(playerLap, 1, laps)) + "/" + std::to_string(laps);
}

std::string positionText(int position) { return position == 1 ? "1st" : "2nd"; }

std::string gapText(double gapSeconds, int position) {
    std::string amount = formatNumber(std::round(std::fabs(gapSeconds) * 10) / 10) + "s";
    return (position == 1 ? "ahead " : "behind ") + amount;
}

// ---- On screen --------------------------------------------------------------------

void RaceInfo::create(Race& race) {
    plat::Display& display = race.game.engine.display();
    const ScreenMetrics& s = race.game.screen;
    pathObjects_.clear();
    for (int i = 1; i <= race.pathPoints; ++i)
        if (levels::TrackObject* o = race.loadedTrack->findObject(levels::TrackLayer::Path, "p" + std::to_string(i)))
            pathObjects_.push_back(o->display);
    if (pathObjects_.size() < 2) return;

    panel_ = display.makeRect(s.screenRight - kInfoPanelWidth / 2, s.screenTop + kInfoFirstFromTop + kInfoLineStep,
                              kInfoPanelWidth, 3 * kInfoLineStep + 10);
    panel_->fill = {0, 0, 0, 1};
    panel_->alpha = kInfoPanelAlpha;

    // The map, drawn once: the line between the points, scaled into its box.
    double x0 = pathObjects_[0]->x(), y0 = pathObjects_[0]->y();
    std::vector<std::pair<double, double>> points;
    for (auto& o : pathObjects_) points.emplace_back(o->x() - x0, o->y() - y0);
    line_ = RacingLine(points);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (auto& o : pathObjects_) {
        minX = std::min(minX, o->x() - x0), maxX = std::max(maxX, o->x() - x0);
        minY = std::min(minY, o->y() - y0), maxY = std::max(maxY, o->y() - y0);
    }
    double w = kMapWidth - 2 * kMapMargin, h = kMapHeight - 2 * kMapMargin;
    mapScale_ = std::min(w / std::max(1.0, maxX - minX), h / std::max(1.0, maxY - minY));
    double left = s.screenLeft + kMapFromLeft, top = s.screenTop + kMapFromTop;
    mapX_ = left + kMapWidth / 2 - mapScale_ * (minX + maxX) / 2;
    mapY_ = top + kMapHeight / 2 - mapScale_ * (minY + maxY) / 2;
    mapPanel_ = display.makeRect(left + kMapWidth / 2, top + kMapHeight / 2, kMapWidth, kMapHeight);
    mapPanel_->fill = {0, 0, 0, 1};
    mapPanel_->alpha = kInfoPanelAlpha;
    std::size_t n = pathObjects_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const plat::Obj& a = pathObjects_[i];
        const plat::Obj& b = pathObjects_[(i + 1) % n];
        double ax = mapX_ + mapScale_ * (a->x() - x0), ay = mapY_ + mapScale_ * (a->y() - y0);
        double bx = mapX_ + mapScale_ * (b->x() - x0), by = mapY_ + mapScale_ * (b->y() - y0);
        double len = std::hypot(bx - ax, by - ay);
        plat::Obj line = display.makeRect((ax + bx) / 2, (ay + by) / 2, len + kMapLineWidth, kMapLineWidth);
        line->setRotation(std::atan2(by - ay, bx - ax) * 180 / 3.14159265358979323846);
        line->fill = {0.92, 0.92, 0.92, 1};
        mapLines_.push_back(line);
    }
    mapOpponent_ = display.makeRect(mapX_, mapY_, kMapDot, kMapDot);
    mapOpponent_->fill = {0.95, 0.25, 0.2, 1};
    mapPlayer_ = display.makeRect(mapX_, mapY_, kMapDot, kMapDot);
    mapPlayer_->fill = {0.2, 0.85, 1, 1};
    mapPlayer_->stroke = {0, 0, 0, 1};
    mapPlayer_->strokeWidth = 2;
    mapOpponent_->stroke = {0, 0, 0, 1};
    mapOpponent_->strokeWidth = 2;
}

void RaceInfo::update(Race& race) {
    if (pathObjects_.size() < 2 || !race.playerCar || !race.opponentCar) return;
    const RaceState& st = race.st;
    // Where each car stands on the line, both measured in the same frame.
    // The line moves with the camera as one piece: measured from its first
    // point, it stays as it was made, and only that point is read each frame.
    const double x0 = pathObjects_[0]->x(), y0 = pathObjects_[0]->y();
    if (!st.playerFinished) {
        bool first = !player_.started();
        player_.update(line_, race.playerCar->x() - x0, race.playerCar->y() - y0, st.raceTime);
        opponent_.update(line_, race.opponentCar->x() - x0, race.opponentCar->y() - y0, st.raceTime);
        if (first) opponent_.alignTo(player_, line_.size());
        // The opponent's crossing is seen a frame after the frame it was made in.
        if (st.opponentWon && opponentFinishedAt_ < 0) opponentFinishedAt_ = std::max(0.0, st.raceTime - st.frameDelta);
        if (st.opponentWon)
            position_ = 2;
        else
            position_ = player_.along() >= opponent_.along() ? 1 : 2;
        int k = std::min(player_.furthest(), opponent_.furthest());
        double tp = player_.timeAt(k), to = opponent_.timeAt(k);
        gap_ = tp >= 0 && to >= 0 ? (to - tp) / 1000 : 0;
        // The leader is further ahead than the last point both passed shows.
        if (position_ == 1 && gap_ < 0) gap_ = 0;
        if (position_ == 2 && gap_ > 0) gap_ = 0;
    } else if (!st.opponentWon) {
        position_ = 1;
    }

    // The map's dots follow every frame.
    mapPlayer_->setPosition(mapX_ + mapScale_ * (race.playerCar->x() - x0),
                            mapY_ + mapScale_ * (race.playerCar->y() - y0));
    mapOpponent_->setPosition(mapX_ + mapScale_ * (race.opponentCar->x() - x0),
                              mapY_ + mapScale_ * (race.opponentCar->y() - y0));

    // The texts only when they change, and at most as often as the read-outs;
    // at the finish they give way to the results card.
    Game& game = race.game;
    if (st.playerFinished) {
        game.removeText(lapSlot_);
        game.removeText(positionSlot_);
        game.removeText(gapSlot_);
        return;
    }
    textTimer_ += st.frameDelta;
    if (textTimer_ < kInfoEveryMs) return;
    textTimer_ = 0;
    const ScreenMetrics& s = game.screen;
    TextOptions o;
    o.scale = kInfoScale;
    o.align = TextAlign::Right;
    double x = s.screenRight - kInfoFromRight, y = s.screenTop + kInfoFirstFromTop;
    auto show = [&](const std::string& text, std::string& shown, GlyphSlot& slot, double at) {
        if (text == shown) return;
        shown = text;
        game.displayText(text, slot, x, at, o);
    };
    show(lapText(st.playerLap), shownLap_, lapSlot_, y);
    show(positionText(position_), shownPosition_, positionSlot_, y + kInfoLineStep);
    show(gapText(gap_, position_), shownGap_, gapSlot_, y + 2 * kInfoLineStep);
}

void RaceInfo::reset() {
    player_ = LineProgress{};
    opponent_ = LineProgress{};
    position_ = 1;
    gap_ = 0;
    opponentFinishedAt_ = -1;
    textTimer_ = 1e9;
}

void RaceInfo::destroy(Race& race) {
    race.game.removeText(lapSlot_);
    race.game.removeText(positionSlot_);
    race.game.removeText(gapSlot_);
    shownLap_.clear();
    shownPosition_.clear();
    shownGap_.clear();
    for (plat::Obj* o : {&panel_, &mapPanel_, &mapPlayer_, &mapOpponent_})
        if (*o) {
            (*o)->destroy();
            o->reset();
        }
    for (auto& l : mapLines_) l->destroy();
    mapLines_.clear();
    pathObjects_.clear();
}

}  // namespace apex::race
