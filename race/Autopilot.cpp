#include "race/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "race/Opponent.h"
#include "race/play.h"
#include "shell/NumberFormat.h"

namespace apex::race {

namespace {

constexpr double kRaceTimeLimitMs = 15 * 60 * 1000;
constexpr double kReachedPoint = 200;   // a point counts as passed this close
constexpr double kLookAhead = 500;      // from here on the aim slides towards the point after
constexpr double kStuckAfterMs = 1200;  // nearly standing with the pedal down this long
constexpr double kBackOffMs = 900;

struct Pt {
    double x = 0, y = 0;
};
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---- Driving ------------------------------------------------------------------

void AutopilotDriver::reset() { *this = AutopilotDriver{}; }

void AutopilotDriver::drive(Race& race) {
    RaceState& st = race.st;
    if (!race.trackReady || !race.playerCar) return;
    const std::string& state = race.game.gameState;
    if (state == "waiting") {
        // Foot down from "1" on, as a player would.
        pressControl(st, Control::Accelerator, st.countdownShown[2]);
        return;
    }
    if (state != "playing") return;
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
            levels::TrackObject* p = race.myLevel->findObject("path", "p" + std::to_string(k));
            points_.push_back(p ? p->display.get() : nullptr);
        }
    }
    auto point = [&](int i) -> Pt {
        const plat::DisplayObject* p = points_[(i - 1) % N];
        return p ? Pt{p->x(), p->y()} : Pt{};
    };
    auto next = [&](int i) { return i % N + 1; };
    const plat::DisplayObject& car = *race.playerCar;
    Pt c{car.x(), car.y()};
    const double v = st.carSpeed, dt = st.frameDelta, T = st.carTopSpeed;

    // Pass the points reached, and those the car has gone by on the way to the next.
    for (int k = 0; k < 3; ++k) {
        Pt p = point(target_), q = point(next(target_));
        double dp = dist(c, p);
        if (dp < kReachedPoint || (dp < 900 && dist(c, q) < dist(p, q))) target_ = next(target_);
        else break;
    }
    Pt p = point(target_), q = point(next(target_));
    double dp = dist(c, p);
    Pt aim = p;
    if (dp < kLookAhead) {
        double w = 0.6 * (kLookAhead - dp) / kLookAhead;
        aim = {p.x + (q.x - p.x) * w, p.y + (q.y - p.y) * w};
    }
    double d = 0;
    if (aim.x != c.x || aim.y != c.y) d = turnTowards(bearing(aim.x - c.x, aim.y - c.y), car.rotation());
    double corner = 0;
    if (dp > 0 && (q.x != p.x || q.y != p.y))
        corner = std::fabs(turnTowards(bearing(q.x - p.x, q.y - p.y), bearing(p.x - c.x, p.y - c.y)));

    // Backing away from whatever holds the car.
    if (reverseFor_ > 0) {
        reverseFor_ -= dt;
        pressControl(st, Control::Accelerator, false);
        pressControl(st, Control::Brake, true);
        pressControl(st, reverseRight_ ? Control::Right : Control::Left, true);
        return;
    }
    slowFor_ = (st.accelHeld && std::fabs(v) < 20) ? slowFor_ + dt : 0;
    if (slowFor_ > kStuckAfterMs) {
        slowFor_ = 0;
        reverseFor_ = kBackOffMs;
        reverseRight_ = d > 0;  // backing up, the nose still turns the way it is steered
        return;
    }

    // Speed for the bend ahead, and for a heading still far off the aim.
    double wanted = T;
    if (corner > 30 && dp < 250 + 3 * std::max(v, 0.0)) wanted = std::max(90.0, T * (1 - (corner - 30) / 150));
    if (std::fabs(d) > 40) wanted = std::min(wanted, 100.0);

    if (d < -2) pressControl(st, Control::Left, true);
    else if (d > 2) pressControl(st, Control::Right, true);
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
    if (done_) return;
    if (started_ == 0) {
        PlayerData& pd = game_.playerData;
        savedTrack_ = pd.trackchosen;
        savedTier_ = pd.difficulty;
        savedCar_ = pd.chosen;
        const plat::Settings& set = game_.engine.settings();
        auto pick = [&](const char* name, int record, int lo, int hi) {
            int value = record;
            std::string error;
            set.apply(name, value, &error);
            if (!error.empty() || value < lo || value > hi) {
                game_.log("autopilot: " + std::string(name) + " must be " + std::to_string(lo) + " to " +
                          std::to_string(hi) + "; using " + std::to_string(record));
                value = record;
            }
            return value;
        };
        track_ = pick("track", pd.trackchosen, 1, game_.config.max_missions);
        tier_ = pick("tier", pd.difficulty, 1, 3);
        car_ = pick("car", pd.chosen, 1, kCars);
        races_ = pick("races", 1, 1, 1000000);
        startRace();
        return;
    }
    if (racing_ && finished_ == started_ && game_.engine.scenes().currentName() == "tracks") {
        racing_ = false;
        if (started_ < races_) startRace();
        else end(0);
    }
}

void AutopilotRun::startRace() {
    // A rating prompt or the last race's alert left open: answered as a player would.
    while (game_.engine.alerts().isOpen()) game_.engine.alerts().answer(1);
    PlayerData& pd = game_.playerData;
    pd.trackchosen = track_;
    pd.difficulty = tier_;
    pd.chosen = car_;
    ++started_;
    racing_ = true;
    game_.log("autopilot: race " + std::to_string(started_) + " of " + std::to_string(races_) + ", " + selection());
    game_.engine.scenes().gotoScene("play");
}

void AutopilotRun::end(int status) {
    done_ = true;
    PlayerData& pd = game_.playerData;
    pd.trackchosen = savedTrack_;
    pd.difficulty = savedTier_;
    pd.chosen = savedCar_;
    game_.savePlayerData();
    game_.engine.requestExit(status);
}

void AutopilotRun::raceEnded(Race& race, double time, long long coinsWon) {
    if (done_) return;
    ++finished_;
    const PlayerData& pd = game_.playerData;
    std::string best = pd.trackchosen >= 1 && pd.trackchosen <= kBestSlots ? formatNumber(pd.best[pd.trackchosen]) : "-";
    game_.log("race result: " + selection() + " outcome=" + (race.st.opponentWon ? "lost" : "won") +
              " time=" + formatNumber(time) + " best=" + best + " coins=+" + std::to_string(coinsWon));
}

void AutopilotRun::raceFailed(const std::string& why) {
    if (done_) return;
    game_.log("race result: " + selection() + " outcome=failed (" + why + ")");
    end(1);
}

void AutopilotRun::raceUnfinished(Race& race) {
    if (done_) return;
    game_.log("race result: " + selection() + " outcome=unfinished laps=" + std::to_string(race.st.playerLap - 1) +
              " time=" + formatNumber(std::floor(race.st.raceTime / 100) / 10));
    end(1);
}

}  // namespace apex::race
