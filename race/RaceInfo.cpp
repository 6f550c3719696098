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

// How much a box test gives away, so that it never rules out a segment its
// measured distance would have let win: a millionth of the sizes involved,
// where the rounding of a measured distance is a few parts in 1e16.
double boxSlack(const RacingLine& line, double x, double y) {
    return 1e-6 * (1 + line.extent() + std::fabs(x) + std::fabs(y));
}

// Whether every segment inside the box is, as measured, further from (x, y)
// than `bound`: the distance to the box, less the slack, is still more.
bool allFurther(const RacingLine::Box& b, double x, double y, double bound, double slack) {
    const double gapX = std::max({0.0, b.minX - x - slack, x - b.maxX - slack});
    const double gapY = std::max({0.0, b.minY - y - slack, y - b.maxY - slack});
    return gapX * gapX + gapY * gapY > bound;
}

RacingLine::Box boxOf(const RacingLine::Segment& g) {
    const double bx = g.ax + g.dx, by = g.ay + g.dy;  // the end as measuring reaches it
    return {std::min(g.ax, bx), std::min(g.ay, by), std::max(g.ax, bx), std::max(g.ay, by)};
}

void widen(RacingLine::Box& b, const RacingLine::Box& by) {
    b.minX = std::min(b.minX, by.minX), b.minY = std::min(b.minY, by.minY);
    b.maxX = std::max(b.maxX, by.maxX), b.maxY = std::max(b.maxY, by.maxY);
}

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
    std::vector<Box> boxes;
    for (const Segment& g : segments_) {
        boxes.push_back(boxOf(g));
        const Box& b = boxes.back();
        extent_ = std::max({extent_, std::fabs(b.minX), std::fabs(b.minY), std::fabs(b.maxX), std::fabs(b.maxY)});
    }
    // The segments from `first` on, `count` of them, round the loop.
    auto boxAround = [&](std::ptrdiff_t first, int count) {
        const auto m = static_cast<std::ptrdiff_t>(n);
        Box b = boxes[static_cast<std::size_t>(((first % m) + m) % m)];
        for (int k = 1; k < count; ++k) widen(b, boxes[static_cast<std::size_t>((((first + k) % m) + m) % m)]);
        return b;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::ptrdiff_t>(i);
        around_.push_back({boxAround(c - kSearchBehind, kSearchBehind), boxAround(c + 2, kSearchAhead - 1)});
    }
}

void LineProgress::update(const RacingLine& line, double x, double y, double raceTime) {
    const int n = line.size();
    if (n < 2) return;
    int from = 0, to = n - 1;
    // Segment i of the loop is i modulo n, counted on from the first looked
    // at (a division a segment costs more than the segment itself).
    int a = 0;
    // The car is nearly always still on its segment or on the next: measured
    // first, the nearer of the two bounds the rest, and the segments around
    // them that are all provably further away need no measuring.
    int cur = 0;
    double near[2] = {0, 0}, nearT[2] = {0, 0};
    if (started_) {
        cur = static_cast<int>(std::floor(along_));
        const int c = segment_;
        from = cur - kSearchBehind;
        to = cur + kSearchAhead;
        a = c - kSearchBehind;
        while (a < 0) a += n;
        near[0] = toSegment(line[c], x, y, nearT[0]);
        near[1] = toSegment(line[c + 1 == n ? 0 : c + 1], x, y, nearT[1]);
        const double bound = std::min(near[0], near[1]);
        const double slack = boxSlack(line, x, y);
        const RacingLine::Around& around = line.around(c);
        if (allFurther(around.behind, x, y, bound, slack)) from = cur, a = c;
        if (allFurther(around.ahead, x, y, bound, slack)) to = cur + 1;
    }
    double best = std::numeric_limits<double>::infinity(), bestAlong = along_;
    int bestI = 0, bestA = -1;
    for (int i = from; i <= to; ++i, a = a + 1 == n ? 0 : a + 1) {
        double t = 0;
        const bool measured = started_ && (i == cur || i == cur + 1);
        const double d = measured ? near[i - cur] : toSegment(line[a], x, y, t);
        if (measured) t = nearT[i - cur];
        if (d < best) {
            best = d;
            bestAlong = i + t;
            bestI = i, bestA = a;
        }
    }
    along_ = bestAlong;
    int whole = static_cast<int>(std::floor(along_));
    // The segment the car is on now: the nearest one, or the next when it is
    // at the very end of it.
    if (bestA >= 0) segment_ = bestA + (whole - bestI) == n ? 0 : bestA + (whole - bestI);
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
    // The line moves with the camera as one piece: measured from its first
    // point, it stays as it was made, and only that point is read each frame.
    const double x0 = pathObjects_[0]->x(), y0 = pathObjects_[0]->y();
    const double playerX = race.playerCar->x() - x0, playerY = race.playerCar->y() - y0;
    const double opponentX = race.opponentCar->x() - x0, opponentY = race.opponentCar->y() - y0;
    if (!st.playerFinished)
        updateProgress(st, playerX, playerY, opponentX, opponentY);
    else if (!st.opponentWon)
        position_ = 1;

    // The map's dots follow every frame.
    mapPlayer_->setPosition(mapX_ + mapScale_ * playerX, mapY_ + mapScale_ * playerY);
    mapOpponent_->setPosition(mapX_ + mapScale_ * opponentX, mapY_ + mapScale_ * opponentY);
    updateTexts(race);
}

// Where each car stands on the line, both measured in the same frame, and
// what that makes of the position and the gap.
void RaceInfo::updateProgress(const RaceState& st, double playerX, double playerY, double opponentX, double opponentY) {
    bool first = !player_.started();
    player_.update(line_, playerX, playerY, st.raceTime);
    opponent_.update(line_, opponentX, opponentY, st.raceTime);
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
}

// The texts only when they change, and at most as often as the read-outs;
// at the finish they give way to the results card.
void RaceInfo::updateTexts(Race& race) {
    const RaceState& st = race.st;
    Game& game = race.game;
    if (st.playerFinished) {
        game.removeText(lapLine_.slot);
        game.removeText(positionLine_.slot);
        game.removeText(gapLine_.slot);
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
    auto show = [&](PanelLine& line, std::pair<double, int> values, auto makeText, double at) {
        if (line.madeFrom == values) return;
        line.madeFrom = values;
        std::string text = makeText();
        if (text == line.shown) return;
        line.shown = std::move(text);
        game.displayText(line.shown, line.slot, x, at, o);
    };
    show(
        lapLine_, {st.playerLap, 0}, [&] { return lapText(st.playerLap); }, y);
    show(
        positionLine_, {0, position_}, [&] { return positionText(position_); }, y + kInfoLineStep);
    show(
        gapLine_, {gap_, position_}, [&] { return gapText(gap_, position_); }, y + 2 * kInfoLineStep);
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
    for (PanelLine* line : {&lapLine_, &positionLine_, &gapLine_}) {
        race.game.removeText(line->slot);
        line->shown.clear();
        line->madeFrom.reset();
    }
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
