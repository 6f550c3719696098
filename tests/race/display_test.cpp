// The race display: the read-outs and their number forms, the engine volume,
// the skid marks and ratingTimeMs.
#include "race/RaceDisplay.h"
#include "race/Tuning.h"
#include "race_game.h"

using namespace race_test;

// The expected texts fit the speed times 0.8, rounded down before its sign is dropped, so a
// fraction counts differently in reverse: 10.5 gives 8.4 and shows 8, while -10.5 gives -8.4, goes
// down to -9 and shows 9. Times are cut down to tenths and lose a zero tenth: 12099 ms reads 12,
// 83499 reads 83.4, and -50 goes down to -0.1.
TEST(RaceDisplay, ReadOutTexts) {
    struct Case {
        double speed, raceTime;
        std::string speedText, timeText;
    } cases[] = {
        {-10.5, 0, "v: 9 km/h", "time: 0"},         {10.5, 12000, "v: 8 km/h", "time: 12"},
        {0, 12099, "v: 0 km/h", "time: 12"},        {235, 12300, "v: 188 km/h", "time: 12.3"},
        {-70.5, 83456, "v: 57 km/h", "time: 83.4"}, {100, 83499, "v: 80 km/h", "time: 83.4"},
        {1.2, 99, "v: 0 km/h", "time: 0"},          {-0.1, 100, "v: 1 km/h", "time: 0.1"},
        {0, -50, "v: 0 km/h", "time: -0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apex::race::speedText(c.speed), c.speedText) << c.speed;
        EXPECT_EQ(apex::race::timeText(c.raceTime), c.timeText) << c.raceTime;
    }
}

TEST(RaceDisplay, ReadOutsAreRedrawnEvery100msInEveryState) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    const auto& s = rg.game().screen;
    // Pausing holds raceTime at the value set below and shows that the redraw does not depend on
    // the cars being driven.
    rg.setState(apex::race::RacePhase::Paused);
    r.st.carSpeed = -10.5;
    r.st.raceTime = 12345;
    r.st.readoutTimer = 0;
    rg.step(100);  // not more than 100 yet
    EXPECT_TRUE(rg.text("v: 9 km/h").is_null());
    rg.step(1);
    json speed = rg.text("v: 9 km/h");
    json time = rg.text("time: 12.3");
    ASSERT_FALSE(speed.is_null());
    ASSERT_FALSE(time.is_null());
    EXPECT_EQ(speed["x"], s.screenLeft + apex::race::kSpeedFromLeft);
    EXPECT_EQ(speed["y"], s.screenTop + apex::race::kReadoutFromTop);
    EXPECT_EQ(speed["scale"], apex::race::kReadoutScale);
    EXPECT_EQ(speed["align"], "left");
    EXPECT_EQ(speed["style"], 0);
    EXPECT_EQ(speed["alpha"], 1);
    EXPECT_EQ(time["x"], s.screenRight - apex::race::kTimeFromRight);
    EXPECT_EQ(time["y"], s.screenTop + apex::race::kReadoutFromTop);
    // The timer restarts from zero; the 1 ms beyond 100 is not carried into the next interval.
    EXPECT_EQ(r.st.readoutTimer, 0);
    // While paused the time stands still.
    rg.steps(5, 50);
    EXPECT_FALSE(rg.text("time: 12.3").is_null());
}

TEST(RaceDisplay, EngineVolumeFollowsThePedalWithinItsBounds) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    auto channel5 = [&] { return rg.engine().audio().dump()["channels"]["5"]["volume"].get<double>(); };
    // Without the pedal the volume stays at 0.1 from "go!".
    rg.steps(20, 16);
    EXPECT_DOUBLE_EQ(r.st.engineVolume, 0.1);
    EXPECT_DOUBLE_EQ(channel5(), 0.1);
    // Pedal down: up by 0.003 per ms, past 0.8 by at most one step.
    rg.run("key up down");
    double top = 0;
    // A 16 ms step adds 0.048, so the climb from 0.1 passes 0.8 on the 15th step at about 0.82.
    // The steps after that show that the volume does not run on upwards.
    for (int i = 0; i < 100; ++i) {
        rg.step(16);
        top = std::max(top, r.st.engineVolume);
    }
    EXPECT_GE(top, 0.8);
    EXPECT_LT(top, 0.8 + 0.003 * 16);
    EXPECT_DOUBLE_EQ(channel5(), r.st.engineVolume);
    // Pedal up: down to 0.6, past it by at most one step.
    rg.run("key up up");
    double low = 1;
    for (int i = 0; i < 100; ++i) {
        rg.step(16);
        low = std::min(low, r.st.engineVolume);
    }
    EXPECT_LE(low, 0.6);
    EXPECT_GT(low, 0.6 - 0.003 * 16);
    // Paused: the channel keeps its volume.
    double kept = channel5();
    rg.setState(apex::race::RacePhase::Paused);
    // The pedal goes down during the pause, so a channel that still followed it would move away
    // from the kept value.
    rg.run("key up down");
    rg.steps(10, 16);
    EXPECT_DOUBLE_EQ(channel5(), kept);
}

TEST(RaceDisplay, TheFirstRaceKeepsTheStartUpVolumeUntilGo) {
    RaceGame rg;
    rg.enter();
    rg.steps(10, 16);
    EXPECT_DOUBLE_EQ(rg.engine().audio().dump()["channels"]["5"]["volume"].get<double>(), 0.6);
}

TEST(RaceDisplay, SkidMarksEvery50msFadeAndGoAfter600) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    rg.step(16);
    plat::Obj last = r.worldGroup->children().back();
    // Zeroing the timer puts the next mark a known time away: 50 ms in one step gives none, one
    // more gives it.
    r.st.markTimer = 0;
    rg.step(50);  // exactly 50: no mark yet
    EXPECT_EQ(r.worldGroup->children().back(), last);
    rg.step(1);
    plat::Obj mark = r.worldGroup->children().back();
    ASSERT_NE(mark, last);
    EXPECT_EQ(mark->height, apex::race::kMarkHeight);
    EXPECT_EQ(mark->rotation(), r.playerCar->rotation());
    // The mark is a child of worldGroup, so the group's offset has to be added before its place
    // can be compared with the car's.
    EXPECT_DOUBLE_EQ(mark->x() + r.worldGroup->x(), r.playerCar->x());
    EXPECT_DOUBLE_EQ(mark->y() + r.worldGroup->y(), r.playerCar->y());
    // Steady frames: never more than about a dozen alive.
    rg.step(299);
    EXPECT_EQ(mark->alpha, 1);
    rg.step(145);
    EXPECT_NEAR(mark->alpha, 0.5, 0.01);
    // The steps add up to 299 + 145 + 157 = 601 ms. The handle held here keeps the mark readable
    // after its removal.
    rg.step(157);  // just past 600 ms after it was made
    EXPECT_TRUE(mark->isRemoved());
    for (int i = 0; i < 120; ++i) {
        rg.step(1000.0 / 60);
        // Marks more than 50 ms apart that live about 600 ms leave some 12 alive; the bound allows
        // one more at the moment of removal.
        EXPECT_LE(r.skidMarks(), 13);
    }
}

TEST(RaceDisplay, RatetimeGrowsOnlyWhilePlayingBeforeTheFinish) {
    RaceGame rg;
    rg.record().ratingTimeMs = 1000;
    rg.enter();
    rg.steps(10, 16);  // waiting
    EXPECT_EQ(rg.record().ratingTimeMs, 1000);
    rg.untilPlaying();
    double start = rg.record().ratingTimeMs;
    rg.steps(10, 20);
    EXPECT_EQ(rg.record().ratingTimeMs, start + 200);
    // Both clocks gain the same frame times, including any frame already played inside
    // untilPlaying(), so taking off the initial 1000 leaves the race time.
    EXPECT_EQ(rg.st().raceTime, start - 1000 + 200);
    rg.setState(apex::race::RacePhase::Paused);
    rg.steps(10, 20);
    EXPECT_EQ(rg.record().ratingTimeMs, start + 200);
}
