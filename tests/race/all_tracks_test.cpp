// Whole races on the five real tracks of levels/: every tier, with the first
// and the last car of the garage, the autopilot driving the player's car and
// the opponent driving itself, on the virtual clock. Both cars must come home
// after their two laps; each race's times are printed and recorded.
//
// All five ship with the game: a track whose file is missing from levels/ fails.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "race_game.h"

using namespace race_test;

namespace {

constexpr double kFrameMs = 1000.0 / 60;
// Far more than any two laps take, even for the slowest opponent of tier 1.
constexpr double kRaceLimitMs = 10 * 60 * 1000;
// No stretch from one path point to the next takes this long: a car still
// heading for the same point is stuck, and the race is not run on.
constexpr double kStuckMs = 2 * 60 * 1000;

std::string levelsFolder() { return std::string(APEX_SOURCE_DIR) + "/levels"; }

std::string seconds(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", ms / 1000);
    return buf;
}

// One car's progress through a race: when it finished, and for a car that
// did not, where it was last seen and since when it has headed for the same
// path point.
struct Progress {
    double finishedAt = -1;  // ms of racing, or -1
    int heading = 0;         // path point it heads for
    double headingSince = 0;
    bool finished() const { return finishedAt >= 0; }
    bool stuck(double clock) const { return !finished() && clock - headingSince > kStuckMs; }
    void track(int point, double clock) {
        if (point != heading) {
            heading = point;
            headingSince = clock;
        }
    }
};

struct RaceOutcome {
    Progress player, opponent;
    int playerLap = 0, opponentLap = 0;
    std::pair<double, double> playerAt, opponentAt;  // on the track, as its description counts
    double clock = 0;                                // ms of racing run
};

// Runs one race from the countdown until both cars have finished or the
// limit is reached. The way back to the track list that the player's finish
// sets off is held back, so the opponent can still finish its laps.
RaceOutcome runRace(int track, int tier, int car) {
    RaceOutcome out;
    RaceGame rg({}, Pilot::Autopilot);
    levels::LevelLoader::setTracksFolder(rg.engine().settings(), levelsFolder());
    rg.select(track, tier, car);
    rg.enter();
    Race& r = rg.race();
    EXPECT_TRUE(r.trackReady) << "the track could not be loaded: " << ::testing::PrintToString(rg.log());
    if (!r.trackReady) return out;
    rg.untilPlaying();
    if (::testing::Test::HasFatalFailure()) return out;
    const RaceState& s = r.st;
    auto onTrack = [&](const plat::Obj& o) {
        return std::pair{o->x() - (r.worldGroup->x() - rg.game().screen.centerX),
                         o->y() - (r.worldGroup->y() - rg.game().screen.centerY)};
    };
    bool returnHeld = false;
    while (out.clock < kRaceLimitMs && !(out.player.finished() && out.opponent.finished())) {
        rg.step(kFrameMs);
        if (rg.state() != "playing") break;
        out.clock += s.frameDelta;
        out.player.track(r.autopilot.target(), out.clock);
        out.opponent.track(s.nextPoint, out.clock);
        if (s.playerFinished && !out.player.finished()) out.player.finishedAt = s.raceTime;
        if (s.opponentLap >= 3 && !out.opponent.finished()) out.opponent.finishedAt = out.clock;
        if (out.player.stuck(out.clock) || out.opponent.stuck(out.clock)) break;
        if (s.playerFinished && !returnHeld) {
            for (plat::TimerId id : r.timers) rg.engine().timers().cancel(id);
            r.timers.clear();
            returnHeld = true;
        }
    }
    out.playerLap = s.playerLap;
    out.opponentLap = s.opponentLap;
    out.playerAt = onTrack(r.playerCar);
    out.opponentAt = onTrack(r.opponentCar);
    return out;
}

std::string where(const Progress& p, int lap, std::pair<double, double> at, double clock) {
    std::ostringstream o;
    o << "after " << seconds(clock) << " s of racing, on lap " << lap << ", heading for p" << p.heading << " since "
      << seconds(p.headingSince) << " s (for " << seconds(clock - p.headingSince) << " s), at ("
      << std::lround(at.first) << ", " << std::lround(at.second) << ")";
    return o.str();
}

class RaceAllTracks : public ::testing::TestWithParam<int> {};

TEST_P(RaceAllTracks, BothCarsFinishTwoLapsOnEveryTier) {
    const int track = GetParam();
    const std::string file = levelsFolder() + "/level" + std::to_string(track) + ".json";
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " ships with the game but is missing";

    struct Case {
        int tier, car;
    } cases[] = {{1, 1}, {1, 11}, {2, 1}, {2, 11}, {3, 1}, {3, 11}};
    for (const Case& c : cases) {
        const std::string name =
            "track" + std::to_string(track) + "_tier" + std::to_string(c.tier) + "_car" + std::to_string(c.car);
        SCOPED_TRACE(name);
        RaceOutcome o = runRace(track, c.tier, c.car);
        if (::testing::Test::HasFatalFailure()) return;

        std::string player = o.player.finished() ? seconds(o.player.finishedAt) + " s" : "unfinished";
        std::string opponent = o.opponent.finished() ? seconds(o.opponent.finishedAt) + " s" : "unfinished";
        std::cout << "race track=" << track << " tier=" << c.tier << " car=" << c.car << ": player " << player
                  << ", opponent " << opponent << std::endl;
        RecordProperty(name + "_player", player);
        RecordProperty(name + "_opponent", opponent);

        EXPECT_TRUE(o.opponent.finished())
            << "the opponent did not finish its two laps: " << where(o.opponent, o.opponentLap, o.opponentAt, o.clock);
        EXPECT_TRUE(o.player.finished()) << "the autopilot did not finish the race: "
                                         << where(o.player, o.playerLap, o.playerAt, o.clock);
    }
}

INSTANTIATE_TEST_SUITE_P(RealTracks, RaceAllTracks, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& track) {
                             return "track" + std::to_string(track.param);
                         });

}  // namespace
