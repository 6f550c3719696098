// The way back to the track: a stranded car is put back on the racing line by
// itself, R does it at once, the hint comes once, and the autopilot is left
// to its own ways.
#include "race/Opponent.h"
#include "race_game.h"

using namespace race_test;
using apex::race::Recovery;

namespace {

constexpr double kFrame = 1000.0 / 60;

// The fixture: up the left straight past p1 (1000, 1600), then onto the grass
// and head-on against the island's west face at x 1400, the pedal still down.
void strandAfterP1(RaceGame& rg) {
    Race& r = rg.race();
    auto [x, y] = rg.carOnTrack();
    r.playerCar->translate(1000 - x, 1800 - y);
    r.playerCar->setRotation(0);
    rg.run("key up down");
    for (int i = 0; i < 120 && r.recovery.lastPoint() < 1; ++i) rg.step(kFrame);
    ASSERT_EQ(r.recovery.lastPoint(), 1);
    auto [x2, y2] = rg.carOnTrack();
    r.playerCar->translate(1300 - x2, 2000 - y2);
    r.playerCar->setRotation(90);
    rg.steps(6, kFrame);
    ASSERT_FALSE(r.st.carOnRoad);
}

std::pair<double, double> p(RaceGame& rg, int k) {
    auto* o = rg.object("path", "p" + std::to_string(k));
    auto& r = rg.race();
    return {o->x() - (r.worldGroup->x() - rg.game().screen.centerX),
            o->y() - (r.worldGroup->y() - rg.game().screen.centerY)};
}

void expectOnPoint(RaceGame& rg, int k, int next) {
    auto [x, y] = rg.carOnTrack();
    auto [px, py] = p(rg, k);
    auto [nx, ny] = p(rg, next);
    EXPECT_NEAR(x, px, 1) << "on p" << k;
    EXPECT_NEAR(y, py, 1) << "on p" << k;
    EXPECT_NEAR(rg.race().playerCar->rotation(), apex::race::bearing(nx - px, ny - py), 0.01) << "facing p" << next;
}

}  // namespace

TEST(RaceRecovery, AStrandedCarIsPutBackAtTheLastPointPassed) {
    RaceGame rg;
    rg.enterAndStart();
    strandAfterP1(rg);
    Race& r = rg.race();
    auto [x0, y0] = rg.carOnTrack();
    // Pressed against the island, off the road: not yet after 2.5 s.
    rg.steps(150, kFrame);
    auto [x1, y1] = rg.carOnTrack();
    EXPECT_NEAR(x1, x0, 150);
    EXPECT_NEAR(y1, y0, 150);
    EXPECT_FALSE(r.recovery.underway());
    EXPECT_TRUE(rg.text(Recovery::kHint).is_null());
    // A few seconds: the fade, the hint, then back on the line at rest.
    for (int i = 0; i < 60 && !r.recovery.underway(); ++i) rg.step(kFrame);
    ASSERT_TRUE(r.recovery.underway());
    EXPECT_FALSE(rg.text(Recovery::kHint).is_null());
    for (const std::string& line : rg.log())
        EXPECT_EQ(line.find("could not load image"), std::string::npos) << "every glyph of the hint: " << line;
    rg.steps(12, kFrame);
    EXPECT_GT(rg.game().fader->alpha, 0.5) << "fading out";
    rg.run("key up up");
    rg.steps(4, kFrame);
    EXPECT_FALSE(r.recovery.underway());
    expectOnPoint(rg, 1, 2);
    EXPECT_EQ(r.st.carSpeed, 0);
    rg.steps(20, kFrame);
    EXPECT_EQ(rg.game().fader->alpha, 0) << "faded back in";
    EXPECT_TRUE(r.st.carOnRoad);
    expectOnPoint(rg, 1, 2);  // at rest, the pedal up
    // The hint goes after a while.
    rg.steps(240, kFrame);
    EXPECT_TRUE(rg.text(Recovery::kHint).is_null());
}

TEST(RaceRecovery, RPutsTheCarBackAtOnceAndTheHintComesOnce) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    // Before p1 the way back leads to the grid, facing p1.
    rg.run("key up down");
    rg.steps(30, kFrame);
    rg.run("key r down");
    rg.run("key r up");
    EXPECT_TRUE(r.recovery.underway());
    rg.steps(16, kFrame);
    auto [x, y] = rg.carOnTrack();
    EXPECT_NEAR(x, 940, 1);
    EXPECT_NEAR(y, 2300 - 0, 30);  // one frame's drive at most from the marker
    EXPECT_TRUE(rg.text(Recovery::kHint).is_null()) << "R used: no hint needed";
    // Stranded later in the same run: no hint either.
    strandAfterP1(rg);
    for (int i = 0; i < 300 && !r.recovery.underway(); ++i) rg.step(kFrame);
    ASSERT_TRUE(r.recovery.underway());
    EXPECT_TRUE(rg.text(Recovery::kHint).is_null());
}

TEST(RaceRecovery, OnlyAStrandedCarWhileRacing) {
    struct Case {
        const char* name;
        std::function<void(RaceGame&)> then;
        bool byKey;  // R still puts it back
    } cases[] = {
        {"paused", [](RaceGame& rg) { rg.run("key back up"); }, false},
        {"on the road, held by the blockade",
         [](RaceGame& rg) {
             auto [x, y] = rg.carOnTrack();
             rg.race().playerCar->translate(1000 - x, 2400 - y);
             rg.race().playerCar->setRotation(180);
         },
         true},
        {"after the finish",
         [](RaceGame& rg) {
             rg.countedCrossing();
             rg.countedCrossing();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        rg.enterAndStart();
        strandAfterP1(rg);
        c.then(rg);
        rg.steps(195, kFrame);  // over 3 s, and before a finished race returns to "tracks"
        EXPECT_FALSE(rg.race().recovery.underway());
        EXPECT_TRUE(rg.text(Recovery::kHint).is_null());
        if (std::string(c.name) == "paused") continue;  // the key goes to the dialog
        rg.run("key r down");
        EXPECT_EQ(rg.race().recovery.underway(), c.byKey);
    }
}

// The autopilot gets itself unstuck and is never put back, nor does R act.
TEST(RaceRecovery, NotWithTheAutopilot) {
    RaceGame rg({}, Pilot::Autopilot);
    rg.enterAndStart();
    Race& r = rg.race();
    rg.game().options.autopilot = true;
    auto [x, y] = rg.carOnTrack();
    r.playerCar->translate(1300 - x, 2000 - y);
    r.playerCar->setRotation(90);
    rg.run("key r down");
    EXPECT_FALSE(r.recovery.underway());
    for (int i = 0; i < 400; ++i) {
        rg.step(kFrame);
        ASSERT_FALSE(r.recovery.underway());
    }
}

// Track 1 as a new player first tries it, holding only the accelerator: the
// car overshoots the first corner into the fence and stays there, off the
// road, with no way back but QUIT. Now it is soon back on the racing line, on
// the road at a path point, facing the next; the hint says how to do it by hand.
TEST(RaceRecovery, OnTrack1WithOnlyTheAccelerator) {
    RaceGame rg;
    levels::LevelLoader::setTracksFolder(rg.engine().settings(), std::string(APEX_SOURCE_DIR) + "/levels");
    rg.select(1, 1, 1);
    rg.enterAndStart();
    Race& r = rg.race();
    rg.run("key up down");
    int putBack = 0, hintShown = 0;
    double offRoadFor = 0, longestOff = 0;
    auto last = rg.carOnTrack();
    for (int i = 0; i < 40 * 60; ++i) {
        rg.step(kFrame);
        offRoadFor = r.st.carOnRoad ? 0 : offRoadFor + kFrame;
        longestOff = std::max(longestOff, offRoadFor);
        if (!rg.text("R: back to the track").is_null()) ++hintShown;
        auto at = rg.carOnTrack();
        if (std::hypot(at.first - last.first, at.second - last.second) > 300) {
            // Put back: on a path point, facing the next one.
            ++putBack;
            int k = 1;
            for (; k <= r.pathPoints; ++k)
                if (std::hypot(p(rg, k).first - at.first, p(rg, k).second - at.second) < 1) break;
            ASSERT_LE(k, r.pathPoints) << "not on a path point: " << at.first << ", " << at.second;
            expectOnPoint(rg, k, k % r.pathPoints + 1);
        }
        last = at;
    }
    EXPECT_GE(putBack, 1);
    EXPECT_LT(longestOff, 10000) << "off the road for good";
    EXPECT_GT(hintShown, 0);
}

// Off the road but driving on (along the grass under track 1's top fence at
// 30 % of top speed): no way back is forced on the player.
TEST(RaceRecovery, NotForACarDrivingOnOverTheGrass) {
    RaceGame rg;
    levels::LevelLoader::setTracksFolder(rg.engine().settings(), std::string(APEX_SOURCE_DIR) + "/levels");
    rg.select(1, 1, 11);
    rg.enterAndStart();
    Race& r = rg.race();
    auto [x, y] = rg.carOnTrack();
    r.playerCar->translate(1000 - x, 1950 - y);
    r.playerCar->setRotation(90);
    r.st.carSpeed = 0.3 * r.st.carTopSpeed;
    rg.run("key up down");
    for (int i = 0; i < 6 * 60; ++i) {
        rg.step(kFrame);
        ASSERT_FALSE(r.st.carOnRoad) << "still on the grass after " << i << " frames";
        ASSERT_FALSE(r.recovery.underway()) << "after " << i << " frames";
    }
    EXPECT_GT(rg.carOnTrack().first, 1000 + 2500) << "it drove on";
}
