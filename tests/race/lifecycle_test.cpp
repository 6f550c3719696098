// The race screen's life: leaving it saves and cleans up, timers of a race
// never act after it, two races in a row start clean, a broken track is
// reported and leads back, and the dump shows the race.
#include "race/Contacts.h"
#include "race/Opponent.h"
#include "race_game.h"

using namespace race_test;

// Takes the same dump right after the start of two races, and lets the first race change what
// could leak into the second: a held key, the blockade, a lap, an object's tag. Whatever outlives
// the quit shows up as a difference between the dumps.
TEST(RaceLifecycle, TwoRacesInARowStartClean) {
    RaceGame rg;
    rg.select(1, 1, 1);
    long objectsBefore = rg.engine().display().liveObjects();
    // The baseline is taken outside a race, so the count after quitting must come back to exactly
    // this number.
    std::size_t bodiesBefore = rg.engine().physics().bodyCount();
    rg.enterAndStart();
    json firstStart = rg.race().dump();
    long objectsInRace = rg.engine().display().liveObjects();
    std::size_t bodiesInRace = rg.engine().physics().bodyCount();

    // Drive, open the blockade, cross the line, touch things; then quit.
    Race& r = rg.race();
    // The second word names the key and the third what happens to it: the Up key goes down here
    // and stays held through the quit, until "key up up" releases it before the second race.
    rg.run("key up down");
    rg.steps(60, 1000.0 / 60);
    // The contact is handed straight to the handler, so the car need not drive to the unlock line.
    // Whether the blockade's body is gone is checked only after the frames below have run.
    apex::race::onPlayerContact(r, plat::ContactPhase::Began, rg.object("objects", "unlock"));
    rg.countedCrossing();
    // This edits the live object of the first race. The second race must find it tagged Road
    // again, which fails if the changed object or its tag is reused.
    rg.object("road", "img_1")->tag = levels::ObjectTag::Obstacle;
    rg.steps(10, 16);
    ASSERT_FALSE(r.blockade->hasBody());
    // The phase is set by hand so that the back key meets a race in Playing, whatever the contact
    // and the crossing did to it.
    rg.setState(apex::race::RacePhase::Playing);
    rg.run("key back up");
    rg.run("alert 2");  // QUIT
    ASSERT_EQ(rg.engine().scenes().currentName(), "tracks");
    rg.steps(60, 16);  // the fade and the glyph animations run out
    EXPECT_EQ(rg.engine().physics().bodyCount(), bodiesBefore);
    // A channel entry without a "playing" field counts as silent.
    EXPECT_EQ(rg.engine().audio().dump()["channels"]["5"].value("playing", false), false);
    EXPECT_FALSE(rg.engine().multitouchEnabled());

    rg.run("key up up");
    rg.enterAndStart();
    json second = rg.race().dump();
    EXPECT_TRUE(rg.race().blockade->hasBody());
    EXPECT_EQ(rg.object("road", "img_1")->tag, levels::ObjectTag::Road);
    // The first count was taken before the blockade was opened, so equal counts also mean that its
    // body is back and nothing was added twice.
    EXPECT_EQ(rg.engine().physics().bodyCount(), bodiesInRace);
    EXPECT_LE(std::abs(rg.engine().display().liveObjects() - objectsInRace), 40);  // glyphs and marks come and go
    // Every race variable as at the first start, time stamps apart.
    for (const char* k : {"carSpeed", "playerLap", "opponentLap", "nextPoint", "carRoadContacts", "carOnRoad",
                          "carOnObstacle", "playerFinished", "opponentWon", "accelHeld", "engineVolume", "raceTime",
                          "countdownShown", "blockadeHasBody", "finishLineAlpha", "playerCar", "opponentCar"})
        EXPECT_EQ(second[k], firstStart[k]) << k;
    (void)objectsBefore;
}

// After the finish two things lead to the track screen: the return timer and QUIT in the pause
// dialog. Quitting first must leave the timer nothing to do, or the screen would be shown a second
// time.
TEST(RaceLifecycle, QuitAfterTheFinishChangesSceneOnce) {
    int tracksShown = 0;  // outlives the game, which notes its screens' end
    RaceGame rg;
    // Showings are counted because the scene's name alone would still read "tracks" after a second
    // change to the same scene.
    rg.engine().scenes().onLifecycle = [&](const std::string& what) {
        if (what == "tracks:afterShow") ++tracksShown;
    };
    rg.enterAndStart();
    rg.countedCrossing();
    rg.countedCrossing();
    // The pause dialog still opens after the finish; quit at once.
    auto& s = rg.game().screen;
    rg.run("tap " + std::to_string(s.centerX) + " " + std::to_string(s.screenTop + 10));
    ASSERT_EQ(rg.alert()["title"], "GAME PAUSED");
    rg.run("alert 2");
    EXPECT_EQ(tracksShown, 1);
    // 50 steps of 100 ms make 5000 ms, so a timer that survived the quit would have fired by the
    // next check.
    rg.steps(50, 100);  // well past the 3500 ms of the return timer
    EXPECT_EQ(tracksShown, 1);
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
    // The result was kept: hide saved it.
    std::string stored, error;
    // An assertion, so that a file that cannot be read ends the test here instead of throwing in
    // the parser below.
    ASSERT_TRUE(rg.engine().files().readText("playerData.txt", stored, error));
    EXPECT_EQ(json::parse(stored)["var"][1], 1);
}

TEST(RaceLifecycle, PendingTimersAreCancelledOnHide) {
    RaceGame rg;
    // The race is entered but not started, which leaves the arming timer pending for the hide to
    // cancel.
    rg.enter();
    rg.step(16);
    std::size_t pendingBefore = rg.engine().timers().pending();
    EXPECT_GE(pendingBefore, 1u);  // the arming timer
    Race& r = rg.race();
    apex::race::onPlayerContact(r, plat::ContactPhase::Began, rg.object("objects", "unlock"));
    rg.engine().scenes().change("tracks");
    // The count was taken before the contact, so one less means that the arming timer is gone and
    // that the contact left no timer behind either. With 3 pending before, 2 must remain.
    EXPECT_EQ(rg.engine().timers().pending(), pendingBefore - 1);
}

TEST(RaceLifecycle, ABrokenTrackIsReportedAndLeadsBack) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;  // null: the file is not a track at all
        std::string logged;               // part of the console line
    } cases[] = {
        {"no start marker", [](json& t) { removeObject(t, "player", "player_coord"); }, "\"player_coord\""},
        {"no opponent", [](json& t) { removeObject(t, "enemy", "enemy"); }, "\"enemy\""},
        {"no blockade", [](json& t) { removeObject(t, "objects", "blockade"); }, "\"blockade\""},
        {"no unlock line", [](json& t) { removeObject(t, "objects", "unlock"); }, "\"unlock\""},
        {"no finish line", [](json& t) { removeObject(t, "objects", "finish"); }, "\"finish\""},
        {"a gap in the path", [](json& t) { removeObject(t, "path", "p4"); }, "\"p4\""},
        {"no path at all",
         [](json& t) {
             // The layer stays in the track and only its points go, so this case differs from the
             // single gap above.
             for (auto& l : t["layers"])
                 if (l["name"] == "path") l["objects"] = json::array();
         },
         "path points"},
        {"not a track", nullptr, "could not be loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        // All tracks are written and only level 2 is damaged. The test of c.edit is needed because
        // calling an empty std::function throws.
        rg.writeTracks([&](int n, json& t) {
            if (n == 2 && c.edit) c.edit(t);
        });
        // The text breaks off inside the object, so it is not valid JSON. It must be written after
        // writeTracks, which would otherwise replace it.
        if (!c.edit) rg.writeTrackText(2, "{ \"name\": \"level2\", ");
        rg.select(2, 1, 1);
        rg.enter();
        bool logged = false;
        // Both parts must stand in the same line: the level and what is wrong with it.
        for (auto& line : rg.log())
            if (line.find("level2") != std::string::npos && line.find(c.logged) != std::string::npos) logged = true;
        EXPECT_TRUE(logged) << c.logged;
        json a = rg.alert();
        ASSERT_FALSE(a.is_null());
        EXPECT_NE(a["message"].get<std::string>().find("could not be loaded"), std::string::npos);
        rg.steps(20, 16);  // frames go on without a race
        EXPECT_EQ(rg.engine().scenes().currentName(), "play");
        rg.run("alert 1");
        EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
        // The failed scene must be removed, not just hidden, and the check below wants no body
        // left from a half-built track.
        EXPECT_FALSE(rg.engine().scenes().exists("play"));
        EXPECT_EQ(rg.engine().physics().bodyCount(), 0u);
    }
}

TEST(RaceLifecycle, TheDumpShowsTheRace) {
    RaceGame rg;
    EXPECT_TRUE(rg.engine().dump()["race"].is_null());
    rg.enterAndStart();
    json d = rg.engine().dump()["race"];
    // Only the presence of these fields is checked; the few values with a known start are compared
    // below.
    for (const char* k : {"frameDelta",
                          "lastFrameTime",
                          "countdownClock",
                          "countdownArmed",
                          "raceTime",
                          "carSpeed",
                          "carAccel",
                          "carBraking",
                          "carTopSpeed",
                          "carSteering",
                          "accelHeld",
                          "brakeHeld",
                          "leftHeld",
                          "rightHeld",
                          "opponentSpeed",
                          "opponentAccel",
                          "opponentCornerBraking",
                          "opponentTopSpeed",
                          "opponentSteering",
                          "nextPoint",
                          "carRoadContacts",
                          "opponentRoadContacts",
                          "carOnRoad",
                          "opponentOnRoad",
                          "carOnObstacle",
                          "playerLap",
                          "opponentLap",
                          "playerFinished",
                          "opponentWon",
                          "markTimer",
                          "readoutTimer",
                          "engineVolume",
                          "gameState",
                          "skidMarks"})
        EXPECT_TRUE(d.contains(k)) << k;
    EXPECT_EQ(d["gameState"], "playing");
    EXPECT_EQ(d["playerCar"]["x"], rg.game().screen.centerX);
    EXPECT_TRUE(d["opponentCar"].contains("rotation"));
    EXPECT_GE(d["skidMarks"], 1);
    rg.engine().scenes().change("tracks");
    EXPECT_TRUE(rg.engine().dump()["race"].is_null());
}

TEST(RaceAutopilot, DrivesAWholeRaceOnTheFixture) {
    RaceGame rg(Settings{}, Pilot::Autopilot);
    rg.select(1, 1, 11);
    rg.enterAndStart();
    // The limit is 18000 frames, or 300 seconds of race at 60 frames a second, so an autopilot
    // that gets stuck fails the test instead of hanging it.
    for (int i = 0; i < 60 * 300 && !rg.st().playerFinished; ++i) rg.step(1000.0 / 60);
    EXPECT_TRUE(rg.st().playerFinished) << "laps " << rg.st().playerLap << ", point " << rg.race().autopilot.target();
    EXPECT_EQ(rg.st().playerLap, 3);
}

TEST(RaceAutopilot, ARunOfRacesPrintsEachResultAndEnds) {
    struct Case {
        const char* name;
        Settings settings;
        int status;
        // Prefixes are enough, as the rest of a line may vary; where the text stops at "outcome=",
        // a win and a loss both pass.
        std::vector<std::string> results;  // the start of each result line
        std::string logged;
    } cases[] = {
        {"one race from the record", {}, 0, {"race result: track=1 tier=1 car=1 outcome="}, ""},
        {"chosen by settings, twice",
         {{"track", "3"}, {"tier", "2"}, {"car", "11"}, {"races", "2"}},
         0,
         {"race result: track=3 tier=2 car=11 outcome=won", "race result: track=3 tier=2 car=11 outcome=won"},
         ""},
        {"a bad choice keeps the record's",
         {{"track", "9"}, {"car", "x"}},
         0,
         {"race result: track=1 tier=1 car=1 outcome="},
         "autopilot: track must be 1 to 5; using 1"},
        {"a track that cannot be loaded",
         {{"track", "4"}},
         1,
         {"race result: track=4 tier=1 car=1 outcome=failed"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg(c.settings, Pilot::Run);
        // Track 4 is broken in each case, but only the last case chooses it.
        rg.writeTrackText(4, "not a track");
        for (int i = 0; i < 60 * 60 * 10 && !rg.engine().exitRequested(); ++i) rg.step(1000.0 / 60);
        ASSERT_TRUE(rg.engine().exitRequested());
        EXPECT_EQ(rg.engine().exitCode(), c.status);
        std::vector<std::string> results;
        // A case that expects no message counts as logged from the start.
        bool logged = c.logged.empty();
        for (auto& line : rg.log()) {
            if (line.rfind("race result:", 0) == 0) results.push_back(line);
            if (line == c.logged) logged = true;
        }
        // The sizes must match before the loop below uses one index for both lists.
        ASSERT_EQ(results.size(), c.results.size());
        for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].rfind(c.results[i], 0), 0u) << results[i];
        EXPECT_TRUE(logged) << c.logged;
        // The record keeps its own selection.
        EXPECT_EQ(rg.record().selectedTrack, 1);
        EXPECT_EQ(rg.record().chosen, 1);
    }
}

// --autodrive: the menus are the player's. The autopilot starts no race and
// ends nothing after a finished one; it drives the races the player enters,
// prints their results with the player's own choice, and stops the program
// only when a race cannot be run.
TEST(RaceAutopilot, AutodriveLeavesTheMenusToThePlayer) {
    apex::GameOptions options;
    // Without the run, the "track" setting of 2 must start nothing: the result below names track
    // 3, which was selected in the record.
    options.autopilotRun = false;
    RaceGame rg(Settings{{"track", "2"}}, Pilot::Run, options);
    rg.writeTrackText(4, "not a track");
    rg.engine().scenes().change("tracks");
    rg.steps(120, 1000.0 / 60);
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks") << "no race started by itself";

    // This relies on log() giving only the lines since it was last read: the second call expects
    // one result, track 4's, without the earlier one for track 3.
    auto drive = [&rg](int track) {
        rg.select(track, 2, 11);
        rg.enter();
        for (int i = 0; i < 60 * 300 && rg.engine().scenes().currentName() == "play" && !rg.engine().exitRequested();
             ++i)
            rg.step(1000.0 / 60);
        std::vector<std::string> results;
        for (auto& line : rg.log())
            if (line.rfind("race result:", 0) == 0) results.push_back(line);
        return results;
    };
    auto results = drive(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("race result: track=3 tier=2 car=11 outcome=won", 0), 0u) << results[0];
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
    EXPECT_FALSE(rg.engine().exitRequested()) << "the game goes on after the race";
    EXPECT_EQ(rg.record().selectedTrack, 3) << "the player's choice stays";
    EXPECT_EQ(rg.record().chosen, 11);

    // The failing track has to come last: once an exit is requested, the loop in drive takes no
    // further steps.
    results = drive(4);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("race result: track=4 tier=2 car=11 outcome=failed", 0), 0u) << results[0];
    EXPECT_TRUE(rg.engine().exitRequested());
    EXPECT_EQ(rg.engine().exitCode(), 1);
}
