// Recording races and playing them back: a replay must give the race result
// line of the recorded race to the frame, wherever and however the race was
// driven, and must name the first frame where it comes out otherwise.
#include <fstream>
#include <sstream>

#include "race/GhostFiles.h"
#include "race/RaceRecording.h"
#include "race_game.h"
#include "support/ParamNames.h"

using namespace race_test;
using apex::race::RaceRecording;
using testing_support::runApexloop;

namespace {

constexpr double kFrameMs = 1000.0 / 60;

json readJson(const std::string& path) {
    std::ifstream f(path);
    return json::parse(f);
}

void writeJson(const std::string& path, const json& j) { std::ofstream(path) << j.dump(); }

std::string lineWith(const std::string& out, const std::string& start) {
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line))
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

std::vector<std::string> linesWith(const std::vector<std::string>& log, const std::string& start) {
    std::vector<std::string> out;
    for (auto& l : log)
        if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
}

// A race as a player drives it in the window: entered from within a frame (as
// the track screen's fade does) or between two, frames 16 or 17 ms apart, a
// pause on the way; the autopilot works the four controls. Runs until the
// screen is left.
std::string recordPlayerRace(const std::string& file, int track, int tier, int car, bool withinFrame = true) {
    apex::GameOptions options;
    options.recordFile = file;
    RaceGame rg({}, Pilot::Autopilot, options);
    rg.select(track, tier, car);
    rg.steps(30, 16);
    if (withinFrame)
        rg.engine().timers().after(0, [&rg] { rg.engine().scenes().change("play"); });
    else
        rg.enter();
    bool paused = false;
    for (int i = 0; i < 60 * 60 * 5 && (i < 10 || rg.engine().scenes().currentName() == "play"); ++i) {
        rg.step(i % 3 == 0 ? 17 : 16);
        if (!paused && rg.engine().scenes().currentName() == "play" && rg.st().raceTime > 4000) {
            paused = true;
            rg.run("key back up");
            rg.steps(20, 16);
            rg.run("alert 1");
        }
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
    return file;
}

// Plays a recording back in a fresh game on the fixture circuit; gives the
// exit status and the console lines.
std::pair<int, std::vector<std::string>> replayInGame(const std::string& file) {
    apex::GameOptions options;
    options.replayFile = file;
    RaceGame rg({}, Pilot::Test, options);
    std::vector<std::string> log;
    for (int i = 0; i < 100000 && !rg.engine().exitRequested(); ++i) {
        rg.step(kFrameMs);
        if (i % 500 == 0)
            for (auto& l : rg.log()) log.push_back(l);
    }
    for (auto& l : rg.log()) log.push_back(l);
    EXPECT_TRUE(rg.engine().exitRequested());
    return {rg.engine().exitCode(), log};
}

}  // namespace

// The autopilot's race of a whole run (the second of two, after the first
// has been driven in the same program), on every real track, played back by
// the program in a new process: the same race result line.
struct TrackCase {
    const char* what;
    int track, tier, car;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.what; }

class ReplayOnRealTracks : public ::testing::TestWithParam<TrackCase> {};

TEST_P(ReplayOnRealTracks, AnAutopilotRaceReplaysToItsResultLine) {
    const TrackCase& c = GetParam();
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/race.json";
    const std::string common = testing_support::TestGame::offlineFlags() +
                               " --headless --set track=" + std::to_string(c.track) +
                               " --set tier=" + std::to_string(c.tier) + " --set car=" + std::to_string(c.car);
    auto rec = runApexloop(common + " --autopilot --set races=2 --record " + file + " --data-dir " + dir.path() + "/a");
    ASSERT_EQ(rec.status, 0) << rec.out;
    // Both races, each as its own file.
    std::vector<std::string> results;
    std::istringstream s(rec.out);
    for (std::string line; std::getline(s, line);)
        if (line.rfind("race result:", 0) == 0) results.push_back(line);
    ASSERT_EQ(results.size(), 2u) << rec.out;
    const std::string files[] = {file, dir.path() + "/race-2.json"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        auto play = runApexloop(testing_support::TestGame::offlineFlags() + " --headless --replay " + files[i] +
                                " --data-dir " + dir.path() + "/b");
        EXPECT_EQ(play.status, 0) << play.out;
        EXPECT_EQ(lineWith(play.out, "race result:"), results[static_cast<std::size_t>(i)]) << play.out;
        EXPECT_NE(lineWith(play.out, "replay: the race came out as recorded"), "") << play.out;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTracks, ReplayOnRealTracks,
                         ::testing::Values(TrackCase{"track1_tier1_car1", 1, 1, 1},
                                           TrackCase{"track2_tier3_car1_lost", 2, 3, 1},
                                           TrackCase{"track3_tier2_car11", 3, 2, 11},
                                           TrackCase{"track4_tier3_car1_lost", 4, 3, 1},
                                           TrackCase{"track5_tier2_car6", 5, 2, 6}),
                         testing_support::byWhat);

// The target ghosts that come with the tracks are driven on the tracks as
// they are now: each one plays back as recorded.
class ShippedTargets : public ::testing::TestWithParam<int> {};

TEST_P(ShippedTargets, ReplayOnTheTracksAsTheyAre) {
    const std::string file =
        std::string(APEX_SOURCE_DIR) + "/levels/ghosts/level" + std::to_string(GetParam()) + ".json";
    testing_support::TempDir dir;
    auto play = runApexloop(testing_support::TestGame::offlineFlags() + " --headless --replay " + file +
                            " --data-dir " + dir.path());
    EXPECT_EQ(play.status, 0) << "run tools/ghosts/make_targets.sh after changing a track\n" << play.out;
    EXPECT_EQ(lineWith(play.out, "replay: level" + std::to_string(GetParam()) + " has changed"), "");
    std::string error;
    auto rec = apex::race::readRecordingFile(file, error);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->car, 6);
    EXPECT_TRUE(rec->finished());
}

INSTANTIATE_TEST_SUITE_P(AllTracks, ShippedTargets, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

// A player's race in the window: real frame times, entered from within a
// frame, paused and resumed. It keeps every time stamp and only the frames
// where the inputs change; played back it comes out to the frame.
TEST(Replay, APlayersRaceWithRealFrameTimesAndAPauseComesOutTheSame) {
    for (bool withinFrame : {true, false}) {
        SCOPED_TRACE(withinFrame ? "entered within a frame" : "entered between frames");
        testing_support::TempDir dir;
        const std::string file = recordPlayerRace(dir.path() + "/player.json", 2, 1, 5, withinFrame);
        json j = readJson(file);
        ASSERT_TRUE(j["clock"].contains("times"));
        EXPECT_FALSE(j["clock"].contains("firstStep"));
        EXPECT_EQ(j["clock"]["shownInFirstFrame"].get<bool>(), withinFrame);
        const int frames = j["clock"]["frames"];
        EXPECT_EQ(j["clock"]["times"].size(), static_cast<std::size_t>(frames));
        EXPECT_LT(j["inputs"].size(), static_cast<std::size_t>(frames) / 3);  // only the frames where they change
        bool sawPause = false;
        for (auto& in : j["inputs"]) sawPause |= (in[1].get<int>() & apex::race::input::kPaused) != 0;
        EXPECT_TRUE(sawPause);
        ASSERT_TRUE(j["result"].is_string());

        auto [status, log] = replayInGame(file);
        EXPECT_EQ(status, 0) << testing::PrintToString(log);
        EXPECT_EQ(linesWith(log, "race result:"), std::vector<std::string>{j["result"].get<std::string>()});
    }
}

// A race left from the pause dialog before the finish: recorded without a
// result, and played back it is left at the same frame.
TEST(Replay, ARaceQuitFromThePauseDialogComesOutTheSame) {
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/quit.json";
    {
        apex::GameOptions options;
        options.recordFile = file;
        RaceGame rg({}, Pilot::Autopilot, options);
        rg.select(4, 2, 7);
        rg.enterAndStart();
        for (int i = 0; i < 60 * 60 && rg.st().raceTime < 6000; ++i) rg.step(kFrameMs);
        rg.run("key back up");
        rg.steps(5, kFrameMs);
        rg.run("alert 2");  // QUIT
        ASSERT_EQ(rg.engine().scenes().currentName(), "tracks");
        // Nothing finished: nothing is kept as a ghost or a record.
        EXPECT_FALSE(rg.engine().files().exists(apex::race::ownGhostName(4, 2)));
        EXPECT_FALSE(rg.engine().files().exists(apex::race::kRecordsName));
    }
    json j = readJson(file);
    EXPECT_TRUE(j["result"].is_null());
    EXPECT_EQ(j["finishFrame"], 0);
    auto [status, log] = replayInGame(file);
    EXPECT_EQ(status, 0) << testing::PrintToString(log);
    EXPECT_EQ(linesWith(log, "race result:").size(), 0u);
    EXPECT_EQ(linesWith(log, "replay: the race was left before the finish after " +
                                 std::to_string(j["clock"]["frames"].get<int>()) + " frames")
                  .size(),
              1u)
        << testing::PrintToString(log);
}

// A recording changed at one frame (the car steered left there) no longer
// comes out as recorded: the replay names that very frame, and ends with 1.
TEST(Replay, AChangedRecordingFailsAtTheFrameItWasChanged) {
    testing_support::TempDir dir;
    const std::string file = recordPlayerRace(dir.path() + "/player.json", 1, 1, 11);
    json j = readJson(file);
    // Find a frame well into the race where the car drives straight on.
    std::string error;
    auto rec = RaceRecording::fromJson(j, error);
    ASSERT_TRUE(rec);
    std::vector<double> clock = rec->raceClock();
    int at = 0;
    std::uint8_t bits = 0;
    std::size_t in = 0;
    for (int k = 1; k <= rec->frames && !at; ++k) {
        while (in < rec->inputs.size() && rec->inputs[in].first <= k) bits = rec->inputs[in++].second;
        if (clock[static_cast<std::size_t>(k)] > 10000 && (bits & apex::race::input::kPlaying) &&
            !(bits & apex::race::input::kControls & ~apex::race::input::kAccel))
            at = k;
    }
    ASSERT_GT(at, 0);
    json changed = json::array();
    bool done = false;
    for (auto& e : j["inputs"]) {
        int f = e[0];
        if (!done && f > at) {
            changed.push_back({at, bits | apex::race::input::kLeft});
            if (f > at + 1) changed.push_back({at + 1, bits});
            done = true;
        }
        if (f != at) changed.push_back(e);
    }
    j["inputs"] = changed;
    writeJson(file, j);

    auto [status, log] = replayInGame(file);
    EXPECT_EQ(status, 1);
    auto failed = linesWith(log, "replay failed: the car's place first differs after frame ");
    ASSERT_EQ(failed.size(), 1u) << testing::PrintToString(log);
    EXPECT_EQ(
        failed[0].rfind("replay failed: the car's place first differs after frame " + std::to_string(at) + " of", 0),
        0u)
        << failed[0];
}

// A replay leaves the player record, the ghosts and the records as they were.
TEST(Replay, LeavesTheRecordGhostsAndRecordsAlone) {
    testing_support::TempDir dir;
    const std::string file = recordPlayerRace(dir.path() + "/player.json", 3, 1, 2);
    apex::GameOptions options;
    options.replayFile = file;
    RaceGame rg({}, Pilot::Test, options);
    plat::Files& files = rg.engine().files();
    std::string before, after, error;
    ASSERT_TRUE(files.readText(apex::kPlayerRecordName, before, error));
    for (int i = 0; i < 100000 && !rg.engine().exitRequested(); ++i) rg.step(kFrameMs);
    ASSERT_EQ(rg.engine().exitCode(), 0) << testing::PrintToString(rg.log());
    ASSERT_TRUE(files.readText(apex::kPlayerRecordName, after, error));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(files.exists(apex::race::ownGhostName(3, 1)));
    EXPECT_FALSE(files.exists(apex::race::kRecordsName));
}

// Files that are not recordings of this game: one console line each, exit 2.
TEST(Replay, AnUnreadableFileEndsTheProgramWithOneLine) {
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"garbage", "{\"format\": \"apexloop-race\", \"version\": 1, ", "not valid JSON"},
        {"another version", R"({"format": "apexloop-race", "version": 7})", "version 7, this game reads version 1"},
        {"another kind", R"({"format": "something-else", "version": 1})", "not a race recording"},
        {"no file", "", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path() + "/bad.json";
        std::remove(file.c_str());
        if (!c.text.empty()) std::ofstream(file) << c.text;
        auto run = runApexloop(testing_support::TestGame::offlineFlags() + " --headless --replay " + file +
                               " --data-dir " + dir.path() + "/d");
        EXPECT_EQ(run.status, 2) << run.out;
        std::string line = lineWith(run.out, "replay: " + file);
        EXPECT_NE(line.find(c.says), std::string::npos) << run.out;
    }
}
