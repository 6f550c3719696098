// The ghost car and the files behind it: the best run of each track and tier
// is kept, the next race there shows it where that run's car was at the same
// race time, it changes nothing in the race, and a file that cannot be used
// costs one console line and no ghost.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "race/Ghost.h"
#include "race/GhostFiles.h"
#include "race/RaceRecording.h"
#include "race_game.h"

using namespace race_test;
namespace fs = std::filesystem;

namespace {

constexpr double kFrameMs = 1000.0 / 60;

// One autopilot race from the first frame of the game to the track screen,
// entered and stepped the same way every time. Calls `each` after every
// frame of the race.
template <class Each>
void driveRace(RaceGame& rg, int track, int tier, int car, Each each) {
    rg.select(track, tier, car);
    rg.steps(10, kFrameMs);
    rg.engine().timers().after(0, [&rg] { rg.engine().scenes().change("play"); });
    for (int i = 0; i < 60 * 60 * 10 && (i < 2 || rg.engine().scenes().currentName() == "play"); ++i) {
        rg.step(kFrameMs);
        if (rg.engine().scenes().currentName() == "play") each(rg);
    }
    ASSERT_EQ(rg.engine().scenes().currentName(), "tracks") << "the race did not end";
}
void driveRace(RaceGame& rg, int track, int tier, int car) {
    driveRace(rg, track, tier, car, [](RaceGame&) {});
}

std::string readFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A finished race's recording on the fixture circuit, as its ghost file.
const std::string& fixtureGhost(int tier = 1, int car = 11) {
    static std::map<std::pair<int, int>, std::string> made;
    auto key = std::pair{tier, car};
    if (!made.count(key)) {
        RaceGame rg({}, Pilot::Autopilot);
        driveRace(rg, 1, tier, car);
        made[key] = readFile(rg.engine().files().path(apex::race::ownGhostName(1, tier)));
    }
    return made[key];
}

void putFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

std::string withTime(const std::string& ghost, double raceTimeMs) {
    json j = json::parse(ghost);
    j["raceTime"] = raceTimeMs;
    return j.dump();
}

int countLines(const std::vector<std::string>& log, const std::string& start) {
    int n = 0;
    for (auto& l : log) n += l.rfind(start, 0) == 0;
    return n;
}

}  // namespace

// The same race driven again with its own ghost: the ghost stands where the
// car stands, frame after frame (the ghost is the same run, in step with the
// race clock), then fades away after the finish; and the race comes out
// exactly as without a ghost.
TEST(Ghost, DrivesTheRecordedRunInStepWithTheRaceClockAndChangesNothing) {
    const std::string ghost = fixtureGhost();
    const json recorded = json::parse(ghost);

    RaceGame rg({}, Pilot::Autopilot);
    putFile(rg.engine().files().path(apex::race::ownGhostName(1, 1)), ghost);
    int compared = 0;
    bool faded = false;
    double lastRaceTime = -1;
    driveRace(rg, 1, 1, 11, [&](RaceGame& g) {
        json d = g.race().dump();
        const RaceState& st = g.st();
        if (d["ghost"].is_null()) {
            faded |= st.raceTime >= recorded["raceTime"].get<double>();
            return;
        }
        EXPECT_EQ(d["ghost"]["source"], "own");
        if (st.raceTime == lastRaceTime) return;  // the clock stands: countdown, or after the finish
        lastRaceTime = st.raceTime;
        EXPECT_NEAR(d["ghost"]["x"].get<double>(), d["playerCar"]["x"].get<double>(), 0.006) << st.raceTime;
        EXPECT_NEAR(d["ghost"]["y"].get<double>(), d["playerCar"]["y"].get<double>(), 0.006) << st.raceTime;
        double turn =
            std::remainder(d["ghost"]["rotation"].get<double>() - d["playerCar"]["rotation"].get<double>(), 360);
        EXPECT_NEAR(turn, 0, 0.006) << st.raceTime;
        ++compared;
    });
    EXPECT_GT(compared, 600);
    EXPECT_TRUE(faded) << "the ghost was still there after its finish";
    // The race with a ghost came out as the one that made it.
    json again = json::parse(readFile(rg.engine().files().path(apex::race::ownGhostName(1, 1))));
    EXPECT_EQ(again["result"], recorded["result"]);
    EXPECT_EQ(again["raceTime"], recorded["raceTime"]);
    EXPECT_EQ(again["poses"], recorded["poses"]);
}

// A path looked up at race times in any order (on, back, standing, jumps,
// before the start, past the finish) gives each time what a path looked up
// at that time alone gives, and between two frames the share of the way.
TEST(Ghost, APathGivesTheSamePlaceWhateverWasLookedUpBefore) {
    apex::race::RaceRecording run;
    run.firstStep = 0;
    run.frames = 12;
    run.inputs = {{1, 0}, {4, apex::race::input::kPlaying}};  // the clock runs from frame 4
    run.finishFrame = 10;                                     // and stands from frame 10
    for (int k = 0; k <= run.frames; ++k) run.poses.push_back({k * 1000, -k * 500, k * 100});
    const std::vector<double> clock = run.raceClock();
    std::vector<double> times = {0, -5, clock[4] / 2};
    for (int k = 0; k <= run.frames; ++k) times.push_back(clock[static_cast<std::size_t>(k)]);
    for (double t : {clock[9], clock[5], clock[6] + 0.25, clock[6] + 0.5, clock[2], 1e9, clock[7], clock[9] + 1})
        times.push_back(t);
    const apex::race::GhostPath path(run);
    for (double t : times) {
        const auto got = path.at(t);
        const auto alone = apex::race::GhostPath(run).at(t);
        EXPECT_EQ(got.x, alone.x) << t;
        EXPECT_EQ(got.y, alone.y) << t;
        EXPECT_EQ(got.rotation, alone.rotation) << t;
    }
    const double half = (clock[5] + clock[6]) / 2;  // halfway from frame 5 to frame 6
    EXPECT_DOUBLE_EQ(path.at(half).x, 55);
    EXPECT_DOUBLE_EQ(path.at(-5).x, 0);    // before the start: the start
    EXPECT_DOUBLE_EQ(path.at(1e9).x, 90);  // past the finish: frame 9, the first at the finish time
}

// Which ghost a race gets: the player's own once it beats the track's target
// (cut down to tenths, as best times are), the target until then, none when
// switched off.
TEST(Ghost, TheOwnGhostOnceItBeatsTheTargetElseTheTarget) {
    const std::string ghost = fixtureGhost();
    struct Case {
        const char* what;
        double own, target;  // race time in ms, or 0 for no file
        std::map<std::string, std::string> settings;
        const char* source;  // "" for none
    } cases[] = {
        {"no ghost at all", 0, 0, {}, ""},
        {"only the target", 0, 61000, {}, "target"},
        {"only an own ghost", 70000, 0, {}, "own"},
        {"own slower than the target", 70000, 61000, {}, "target"},
        {"own as fast to the tenth", 61050, 61000, {}, "target"},
        {"own faster", 60900, 61000, {}, "own"},
        {"switched off", 60900, 61000, {{"ghost", "false"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceGame rg(c.settings, Pilot::Test);
        if (c.own) putFile(rg.engine().files().path(apex::race::ownGhostName(1, 1)), withTime(ghost, c.own));
        if (c.target) putFile(rg.tracks.path() + "/ghosts/level1.json", withTime(ghost, c.target));
        rg.select(1, 1, 3);
        rg.enter();
        json d = rg.race().dump()["ghost"];
        if (*c.source)
            EXPECT_EQ(d["source"], c.source) << d;
        else
            EXPECT_TRUE(d.is_null()) << d;
        EXPECT_EQ(countLines(rg.log(), "ghost:"), 0) << testing::PrintToString(rg.log());
    }
}

// A ghost file that cannot be used: one console line, no ghost, the race runs
// to its end, and its run is kept as the new ghost (a file that could not be
// read is kept aside first).
TEST(Ghost, AnUnusableFileIsIgnoredWithOneLineAndTheRaceGoesOn) {
    const std::string ghost = fixtureGhost();
    auto edited = [&](auto edit) {
        json j = json::parse(ghost);
        edit(j);
        return j.dump();
    };
    struct Case {
        const char* what;
        std::string text;
        const char* says;
        bool keptAside;
    } cases[] = {
        {"garbage", "\x01\x02 not a ghost", "could not be read (not valid JSON)", true},
        {"cut short", ghost.substr(0, ghost.size() / 2), "could not be read (not valid JSON)", true},
        {"another version", edited([](json& j) { j["version"] = 2; }),
         "could not be read (version 2, this game reads version 1)", true},
        {"places missing", edited([](json& j) { j["poses"]["x"].erase(0); }),
         "could not be read (\"poses\" must hold one place per frame and the start)", true},
        {"another version of the track", edited([](json& j) { j["trackHash"] = "fnv1a64:0000000000000000"; }),
         "was driven on another version of level1", false},
        {"another tier", edited([](json& j) { j["tier"] = 2; }), "was driven on another tier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceGame rg({}, Pilot::Autopilot);
        const std::string name = apex::race::ownGhostName(1, 1);
        putFile(rg.engine().files().path(name), c.text);
        bool sawGhost = false;
        driveRace(rg, 1, 1, 6, [&](RaceGame& g) { sawGhost |= !g.race().dump()["ghost"].is_null(); });
        auto log = rg.log();
        EXPECT_EQ(countLines(log, "ghost: "), 1) << testing::PrintToString(log);
        EXPECT_EQ(countLines(log, "ghost: " + name + " " + c.says + "; racing without it"), 1)
            << testing::PrintToString(log);
        EXPECT_FALSE(sawGhost);
        EXPECT_EQ(countLines(log, "runtime error"), 0);
        // The race's own run is now the ghost.
        std::string error;
        auto kept = apex::race::readRecordingFile(rg.engine().files().path(name), error);
        ASSERT_TRUE(kept) << error;
        EXPECT_EQ(kept->car, 6);
        EXPECT_EQ(rg.engine().files().exists(name + ".damaged-1"), c.keptAside);
    }
}

// The ghost file keeps the fastest run; the records table keeps each car's
// best time with its day; the player record keeps exactly its own fields.
TEST(Ghost, TheFastestRunIsKeptAndEachCarsBestIsRecorded) {
    RaceGame rg({}, Pilot::Autopilot);
    const std::string name = apex::race::ownGhostName(1, 1);
    std::string error;
    driveRace(rg, 1, 1, 11);
    auto fast = apex::race::readRecordingFile(rg.engine().files().path(name), error);
    ASSERT_TRUE(fast) << error;
    driveRace(rg, 1, 1, 1);  // slower: the ghost stays car 11's
    auto kept = apex::race::readRecordingFile(rg.engine().files().path(name), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->car, 11);
    EXPECT_EQ(kept->raceTime, fast->raceTime);

    auto records = apex::race::RaceRecords::load(rg.game());
    ASSERT_EQ(records.entries().size(), 2u);
    const std::regex day(R"(\d{4}-\d{2}-\d{2})");
    for (auto& [key, e] : records.entries()) {
        EXPECT_EQ(std::get<0>(key), 1);
        EXPECT_EQ(std::get<1>(key), 1);
        EXPECT_TRUE(std::regex_match(e.date, day)) << e.date;
    }
    EXPECT_EQ(records.entries().at({1, 1, 11}).time, fast->seconds());
    EXPECT_LT(records.entries().at({1, 1, 11}).time, records.entries().at({1, 1, 1}).time);
    EXPECT_EQ(records.best(1, 1)->time, fast->seconds());
    // A slower race of a car does not replace its record.
    EXPECT_FALSE(records.offer(1, 1, 11, fast->seconds() + 1, "2000-01-01"));
    EXPECT_FALSE(records.offer(1, 1, 11, fast->seconds(), "2000-01-01"));

    json stored = rg.engine().store().load(apex::kPlayerRecordName);
    json fresh = apex::PlayerData::defaults().toJson();
    std::vector<std::string> storedKeys, freshKeys;
    for (auto& [k, v] : stored.items()) storedKeys.push_back(k);
    for (auto& [k, v] : fresh.items()) freshKeys.push_back(k);
    EXPECT_EQ(storedKeys, freshKeys);
    EXPECT_EQ(stored["best"][0], fast->seconds());
}

// A damaged records table: one console line, and the next finished race
// starts it afresh, the old file kept aside.
TEST(Ghost, ADamagedRecordsTableStartsAfresh) {
    RaceGame rg({}, Pilot::Autopilot);
    putFile(rg.engine().files().path(apex::race::kRecordsName), "[1, 2");
    driveRace(rg, 1, 1, 4);
    auto log = rg.log();
    EXPECT_EQ(countLines(log, "records: ghosts/records.json could not be read (not a JSON object); starting afresh"), 1)
        << testing::PrintToString(log);
    auto records = apex::race::RaceRecords::load(rg.game());
    EXPECT_EQ(records.entries().size(), 1u);
    EXPECT_TRUE(rg.engine().files().exists(std::string(apex::race::kRecordsName) + ".damaged-1"));
}
