#include "race/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/Physics.h"
#include "race/Motion.h"
#include "race/Opponent.h"
#include "race/RaceRecording.h"
#include "race/RaceScene.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

constexpr double kRaceTimeLimitMs = 15 * 60 * 1000;
constexpr double kReachedPoint = 200;   // a point counts as passed this close
constexpr double kLookAhead = 500;      // from here on the aim slides towards the point after
constexpr double kStuckAfterMs = 1200;  // nearly standing with the pedal down this long
constexpr double kBackOffMs = 900;
constexpr double kHairpin = 100;    // degrees of turn at a point
constexpr double kHeldWithin = 60;  // moved less than this: held
constexpr double kCell = 20;        // road map resolution
constexpr double kProbeStep = 40;   // along a straight ahead

struct Pt {
    double x = 0, y = 0;
};
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// i % n, without the division when i is already in 0 .. n - 1, as the path's
// indices nearly always are.
int wrapIndex(int i, int n) { return i >= 0 && i < n ? i : i % n; }

// std::fmod(v, 360): in [0, 720), where the aim's heading nearly always is,
// v itself or v - 360, both exact as fmod's result is, without the call.
double wrapDegrees(double v) {
    if (v >= 0 && v < 360) return v;
    if (v >= 360 && v < 720) return v - 360;
    return std::fmod(v, 360);
}

}  // namespace

// ---- The road map ---------------------------------------------------------------

void AutopilotDriver::mapRoad(Race& race) {
    roadMapped_ = true;
    levels::Layer* layer = race.loadedTrack->layer(levels::TrackLayer::Road);
    if (!layer || !race.worldGroup) return;
    // Track coordinates: the display's, less the camera's shift so far.
    const double offX = race.worldGroup->x() - race.game.screen.centerX;
    const double offY = race.worldGroup->y() - race.game.screen.centerY;
    plat::PlacedShapes road;
    for (levels::TrackObject* o : layer->objects)
        road.add(*o->display, o->display->x() - offX, o->display->y() - offY, o->display->rotation());
    if (road.empty()) return;
    const plat::PlacedShapes::Box all = road.bounds();
    roadX0_ = all.left - kCell;
    roadY0_ = all.top - kCell;
    roadW_ = static_cast<int>((all.right - roadX0_) / kCell) + 2;
    roadH_ = static_cast<int>((all.bottom - roadY0_) / kCell) + 2;
    tilesW_ = (roadW_ + kTile - 1) / kTile;
    road_.assign(static_cast<std::size_t>(tilesW_) * ((roadH_ + kTile - 1) / kTile), 0);
    for (std::size_t p = 0; p < road.size(); ++p) {
        const plat::PlacedShapes::Box box = road.bounds(p);
        int i0 = std::max(0, static_cast<int>((box.left - roadX0_) / kCell));
        int i1 = std::min(roadW_ - 1, static_cast<int>((box.right - roadX0_) / kCell));
        int j0 = std::max(0, static_cast<int>((box.top - roadY0_) / kCell));
        int j1 = std::min(roadH_ - 1, static_cast<int>((box.bottom - roadY0_) / kCell));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                if (roadAt(i, j)) continue;
                if (road.contains(p, roadX0_ + (i + 0.5) * kCell, roadY0_ + (j + 0.5) * kCell))
                    road_[tileOf(i, j)] |= std::uint64_t(1) << bitOf(i, j);
            }
    }
}

bool AutopilotDriver::onRoad(double x, double y) const {
    // The cell's column and row are the floors of these: off the map when
    // either is below 0 or at the width (height) or beyond, or not a number;
    // inside, the floor is the plain truncation to an integer.
    const double ci = (x - roadX0_) / kCell, cj = (y - roadY0_) / kCell;
    if (!(ci >= 0 && ci < roadW_ && cj >= 0 && cj < roadH_)) return false;
    return roadAt(static_cast<int>(ci), static_cast<int>(cj));
}

bool AutopilotDriver::clearAhead(double x, double y, double b, double length) const {
    double sx = std::sin(b * kDegToRad), sy = -std::cos(b * kDegToRad);
    for (double s = kProbeStep; s <= length; s += kProbeStep)
        if (!onRoad(x + sx * s, y + sy * s)) return false;
    return true;
}

// ---- Driving ------------------------------------------------------------------

void AutopilotDriver::reset() { *this = AutopilotDriver{}; }

void AutopilotDriver::drive(Race& race) {
    RaceState& st = race.st;
    if (!race.trackReady || !race.playerCar) return;
    // The road is mapped while the lights count down, not on the first frame
    // of racing, which would take several frames' time.
    if (!roadMapped_) mapRoad(race);
    const RacePhase phase = race.phase();
    if (phase == RacePhase::Waiting) {
        // Foot down from "1" on, as a player would.
        pressControl(st, Control::Accelerator, st.countdownShown[2]);
        return;
    }
    if (phase != RacePhase::Playing) return;
    if (!st.playerFinished && st.raceTime > kRaceTimeLimitMs && race.run) {
        race.run->raceUnfinished(race);
        return;
    }
    follow(race);
}

void AutopilotDriver::follow(Race& race) {
    RaceState& st = race.st;
    const int N = race.pathPoints;
    if (N < 1) return;
    // The path points' images, looked up once a race: they move with the
    // camera, so their places are read afresh every frame.
    if (static_cast<int>(points_.size()) != N) {
        points_.clear();
        for (int k = 1; k <= N; ++k) {
            levels::TrackObject* p = race.loadedTrack->findObject(levels::TrackLayer::Path, "p" + std::to_string(k));
            points_.push_back(p ? p->display.get() : nullptr);
        }
    }
    auto point = [&](int i) -> Pt {
        const plat::DisplayObject* p = points_[wrapIndex(i - 1, N)];
        return p ? Pt{p->x(), p->y()} : Pt{};
    };
    auto next = [&](int i) { return wrapIndex(i, N) + 1; };
    auto prev = [&](int i) { return wrapIndex(i + N - 2, N) + 1; };
    const plat::DisplayObject& car = *race.playerCar;
    const Pt c{car.x(), car.y()};
    const double heading = car.rotation();
    const double v = st.carSpeed, dt = st.frameDelta, T = st.carTopSpeed;

    if (!roadMapped_) mapRoad(race);
    // Track coordinates of the car, for the road map.
    const double tx = c.x - (race.worldGroup->x() - race.game.screen.centerX);
    const double ty = c.y - (race.worldGroup->y() - race.game.screen.centerY);
    // Pass the points reached, and those the car has gone by: near, and
    // either beyond the point as seen along the stretch that leads into it,
    // or nearer the point after than the point itself is with the road
    // straight to it, unless the road doubles back there (in a hairpin the
    // point after is near all along).
    // The point passed last (o), the one headed for (p) and the one after
    // (q); passing one moves each along by one, so only the new q is read.
    Pt o = point(prev(target_)), p = point(target_), q = point(next(target_));
    double dp = dist(c, p);  // how far off p is
    // The bearing from p to q once the bend at p was measured for these two
    // points: the corner ahead below needs the same one, and once p is
    // passed it is the bearing of the stretch into the next point.
    double bearingPQ = 0;
    bool haveBearingPQ = false;
    double bearingOP = 0;
    bool haveBearingOP = false;
    double dq = 0;  // how far off q is, once measured for these points
    bool haveDq = false;
    auto bend = [&] {
        bearingPQ = bearing(q.x - p.x, q.y - p.y);
        haveBearingPQ = true;
        return std::fabs(turnTowards(bearingPQ, haveBearingOP ? bearingOP : bearing(p.x - o.x, p.y - o.y)));
    };
    // Nearer q than p is, with the road straight to q.
    auto cutting = [&] {
        if (!(dp < 900 && bend() < kHairpin)) return false;
        dq = dist(c, q);
        haveDq = true;
        return dq < dist(p, q) && (road_.empty() || clearAhead(tx, ty, bearing(q.x - c.x, q.y - c.y), dq));
    };
    auto passed = [&] {
        const bool beyond = (c.x - p.x) * (p.x - o.x) + (c.y - p.y) * (p.y - o.y) > 0;
        return dp < kReachedPoint || (dp < 900 && beyond) || cutting();
    };
    auto passPoint = [&] {
        target_ = next(target_);
        o = p;
        p = q;
        q = point(next(target_));
        dp = haveDq ? dq : dist(c, p);
        bearingOP = bearingPQ;
        haveBearingOP = haveBearingPQ;
        haveBearingPQ = haveDq = false;
    };
    for (int k = 0; k < 3 && passed(); ++k) passPoint();

    // Backing away from whatever holds the car: where it would head is not
    // needed until it is done.
    if (reverseFor_ > 0) {
        reverseFor_ -= dt;
        pressControl(st, Control::Accelerator, false);
        pressControl(st, Control::Brake, true);
        pressControl(st, reverseRight_ ? Control::Right : Control::Left, true);
        return;
    }

    // Far from p the aim is p itself, and its bearing and distance are p's.
    const bool aimAtP = dp >= kLookAhead;
    Pt aim = p;
    if (!aimAtP) {
        double w = 0.6 * (kLookAhead - dp) / kLookAhead;
        aim = {p.x + (q.x - p.x) * w, p.y + (q.y - p.y) * w};
    }
    double aimBearing = heading;
    if (aim.x != c.x || aim.y != c.y) aimBearing = bearing(aim.x - c.x, aim.y - c.y);
    // Where the straight to the aim leaves the road (inside a bend), the
    // heading nearest to it that stays on the road a while longer instead.
    double offset = 0;
    if (!road_.empty()) {
        const double reach =
            std::min(aimAtP ? dp : dist(c, aim), std::clamp(200 + 1.5 * std::max(v, 0.0), 250.0, 600.0));
        if (onRoad(tx, ty) && !clearAhead(tx, ty, aimBearing, reach)) {
            for (int step = 1; step <= 12; ++step) {
                const double turn = step * 7.5;
                if (clearAhead(tx, ty, aimBearing + turn, reach)) {
                    offset = turn;
                    break;
                }
                if (clearAhead(tx, ty, aimBearing - turn, reach)) {
                    offset = -turn;
                    break;
                }
            }
        }
    }
    const double d = turnTowards(wrapDegrees(aimBearing + offset + 360), heading);

    // Held: hardly moved for a while with the pedal down (against a wall the
    // speed may stay up while the car goes nowhere).
    if (!st.accelHeld || std::hypot(tx - heldX_, ty - heldY_) > kHeldWithin) {
        heldX_ = tx;
        heldY_ = ty;
        slowFor_ = 0;
    } else {
        slowFor_ += dt;
    }
    if (slowFor_ > kStuckAfterMs) {
        slowFor_ = 0;
        reverseFor_ = kBackOffMs;
        reverseRight_ = d > 0;  // backing up, the nose still turns the way it is steered
        return;
    }

    // Speed for the bend ahead (measured only when it is near enough to
    // matter), and for a heading still far off the aim.
    double wanted = T;
    if (dp < 250 + 3 * std::max(v, 0.0) && dp > 0 && (q.x != p.x || q.y != p.y)) {
        const double pToQ = haveBearingPQ ? bearingPQ : bearing(q.x - p.x, q.y - p.y);
        const double cToP = aimAtP ? aimBearing : bearing(p.x - c.x, p.y - c.y);
        const double corner = std::fabs(turnTowards(pToQ, cToP));
        if (corner > 30) wanted = std::max(90.0, T * (1 - (corner - 30) / 150));
    }
    if (std::fabs(d) > 40) wanted = std::min(wanted, 100.0);

    if (d < -2)
        pressControl(st, Control::Left, true);
    else if (d > 2)
        pressControl(st, Control::Right, true);
    else {
        pressControl(st, Control::Left, false);
        pressControl(st, Control::Right, false);
    }
    if (v < wanted - 5) {
        pressControl(st, Control::Accelerator, true);
    } else if (v > wanted + 20) {
        pressControl(st, Control::Accelerator, false);
        pressControl(st, Control::Brake, true);
    } else {
        pressControl(st, Control::Accelerator, false);
        pressControl(st, Control::Brake, false);
    }
}

// ---- The run of races ---------------------------------------------------------

AutopilotRun::AutopilotRun(Game& game) : game_(game) {}

std::string AutopilotRun::selection() const {
    return "track=" + std::to_string(track_) + " tier=" + std::to_string(tier_) + " car=" + std::to_string(car_);
}

void AutopilotRun::onFrame() {
    if (done_ || !game_.options.autopilotRun) return;
    if (started_ == 0) {
        PlayerData& pd = game_.playerData;
        savedTrack_ = pd.selectedTrack;
        savedTier_ = pd.difficulty;
        savedCar_ = pd.chosen;
        const plat::Settings& set = game_.engine.settings();
        auto pick = [&](const char* name, int record, int lo, int hi) {
            int value = record;
            std::string error;
            if (!set.apply(name, value, error) || value < lo || value > hi) {
                game_.log("autopilot: " + std::string(name) + " must be " + std::to_string(lo) + " to " +
                          std::to_string(hi) + "; using " + std::to_string(record));
                value = record;
            }
            return value;
        };
        track_ = pick("track", pd.selectedTrack, 1, game_.config.max_missions);
        tier_ = pick("tier", pd.difficulty, 1, 3);
        car_ = pick("car", pd.chosen, 1, kCars);
        races_ = pick("races", 1, 1, 1000000);
        startRace();
        return;
    }
    if (racing_ && finished_ == started_ && game_.engine.scenes().currentName() == "tracks") {
        racing_ = false;
        if (started_ < races_)
            startRace();
        else
            end(0);
    }
}

void AutopilotRun::startRace() {
    // A rating prompt or the last race's alert left open: answered as a player would.
    while (game_.engine.alerts().isOpen()) game_.engine.alerts().answer(1);
    PlayerData& pd = game_.playerData;
    pd.selectedTrack = track_;
    pd.difficulty = tier_;
    pd.chosen = car_;
    ++started_;
    racing_ = true;
    game_.log("autopilot: race " + std::to_string(started_) + " of " + std::to_string(races_) + ", " + selection());
    game_.engine.scenes().change("play");
}

void AutopilotRun::end(int status) {
    done_ = true;
    if (game_.options.autopilotRun) {
        PlayerData& pd = game_.playerData;
        pd.selectedTrack = savedTrack_;
        pd.difficulty = savedTier_;
        pd.chosen = savedCar_;
        game_.savePlayerData();
    }
    game_.engine.requestExit(status);
}

void AutopilotRun::takePlayersSelection() {
    if (game_.options.autopilotRun) return;
    const PlayerData& pd = game_.playerData;
    track_ = pd.selectedTrack;
    tier_ = pd.difficulty;
    car_ = pd.chosen;
}

void AutopilotRun::raceEnded(Race& race, double time, long long coinsWon) {
    if (done_) return;
    takePlayersSelection();
    ++finished_;
    const PlayerData& pd = game_.playerData;
    std::string best =
        pd.selectedTrack >= 1 && pd.selectedTrack <= kBestSlots ? formatNumber(pd.best[pd.selectedTrack]) : "-";
    game_.log(raceResultLine(track_, tier_, car_, !race.st.opponentWon, time, best, coinsWon));
}

void AutopilotRun::raceFailed(const std::string& why) {
    if (done_) return;
    takePlayersSelection();
    game_.log("race result: " + selection() + " outcome=failed (" + why + ")");
    end(1);
}

void AutopilotRun::raceUnfinished(Race& race) {
    if (done_) return;
    takePlayersSelection();
    game_.log("race result: " + selection() + " outcome=unfinished laps=" + std::to_string(race.st.playerLap - 1) +
              " time=" + formatNumber(std::floor(race.st.raceTime / 100) / 10));
    end(1);
}

}  // namespace apex::race
