// A race as it starts: the start values by race index and car, the objects
// the race sets up, the frame clock's first delta, the countdown and the pause.
#include "race/Tuning.h"
#include "race_game.h"
#include "shell/Feedback.h"

using namespace race_test;

TEST(RaceStart, StartValuesFollowTheRaceIndexAndTheCar) {
    struct Case {
        int track, tier, car;
        int raceIndex;
        double oppAccel, oppCornerBraking, oppTopSpeed;
        double carAccel, carBraking, carTopSpeed, carSteering;
    } cases[] = {
        {1, 1, 1, 1, 100, 85, 110, 145, 105, 235, 0.96},   {5, 1, 11, 5, 140, 145, 150, 280, 330, 370, 1.6},
        {1, 2, 1, 6, 150, 160, 160, 145, 105, 235, 0.96},  {5, 2, 11, 10, 190, 220, 200, 280, 330, 370, 1.6},
        {1, 3, 11, 11, 200, 235, 210, 280, 330, 370, 1.6}, {5, 3, 1, 15, 240, 295, 250, 145, 105, 235, 0.96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("race " + std::to_string(c.raceIndex) + ", car " + std::to_string(c.car));
        RaceGame rg;
        rg.select(c.track, c.tier, c.car);
        rg.enter();
        const RaceState& s = rg.st();
        EXPECT_EQ(rg.race().raceIndex(), c.raceIndex);
        EXPECT_DOUBLE_EQ(s.opponentAccel, c.oppAccel);
        EXPECT_DOUBLE_EQ(s.opponentCornerBraking, c.oppCornerBraking);
        EXPECT_DOUBLE_EQ(s.opponentTopSpeed, c.oppTopSpeed);
        EXPECT_DOUBLE_EQ(s.opponentSteering, 1.3);
        EXPECT_DOUBLE_EQ(s.carAccel, c.carAccel);
        EXPECT_DOUBLE_EQ(s.carBraking, c.carBraking);
        EXPECT_DOUBLE_EQ(s.carTopSpeed, c.carTopSpeed);
        EXPECT_DOUBLE_EQ(s.carSteering, c.carSteering);
        // The rest starts the same in every race.
        EXPECT_EQ(rg.state(), "waiting");
        EXPECT_EQ(s.carSpeed, 0);
        EXPECT_EQ(s.opponentSpeed, 0);
        EXPECT_EQ(s.nextPoint, 1);
        EXPECT_EQ(s.playerLap, 1);
        EXPECT_EQ(s.opponentLap, 1);
        EXPECT_TRUE(s.carOnRoad);
        EXPECT_TRUE(s.opponentOnRoad);
        EXPECT_FALSE(s.carOnObstacle);
        EXPECT_FALSE(s.countdownArmed);
        EXPECT_EQ(s.markTimer, 200);
        EXPECT_EQ(s.readoutTimer, 200);
        EXPECT_EQ(s.engineVolume, 0.1);
        EXPECT_FALSE(s.accelHeld || s.brakeHeld || s.leftHeld || s.rightHeld);
    }
}

TEST(RaceStart, TheTrackIsSetUpForTheRace) {
    RaceGame rg;
    rg.select(3, 1, 4);
    rg.enter();
    Race& r = rg.race();
    EXPECT_EQ(r.trackName, "level3");
    // Tags on the road and the objects layer (the three lines included), none elsewhere.
    for (auto* o : r.loadedTrack->layer("road")->objects) EXPECT_EQ(o->tag, levels::ObjectTag::Road) << o->name;
    for (auto* o : r.loadedTrack->layer("objects")->objects) EXPECT_EQ(o->tag, levels::ObjectTag::Obstacle) << o->name;
    EXPECT_EQ(rg.object("enemy", "enemy")->tag, levels::ObjectTag::None);
    for (auto* o : r.loadedTrack->layer("path")->objects) EXPECT_EQ(o->display->alpha, 0) << o->name;
    EXPECT_EQ(r.pathPoints, 11);
    EXPECT_EQ(r.startMarker->alpha, 0);
    EXPECT_EQ(r.blockade->alpha, 0);
    EXPECT_EQ(r.unlock->alpha, 0);
    EXPECT_TRUE(r.blockade->hasBody());
    EXPECT_DOUBLE_EQ(r.finishLine->alpha, apex::race::kFinishLineHiddenAlpha);
    EXPECT_DOUBLE_EQ(r.pauseArea->alpha, apex::kHitAreaAlpha);
    EXPECT_EQ(r.pauseArea->width, apex::race::kPauseAreaWidth);
    EXPECT_EQ(r.pauseArea->y(), rg.game().screen.screenTop);
    // The car: the chosen car's picture at its size on the start marker, heading up.
    EXPECT_EQ(r.playerCar->width, apex::race::kCarWidth);
    EXPECT_EQ(r.playerCar->height, apex::race::kCarHeight);
    EXPECT_EQ(r.playerCar->x(), r.startMarker->x());
    EXPECT_EQ(r.playerCar->y(), r.startMarker->y());
    EXPECT_EQ(r.playerCar->rotation(), 0);
    if (r.playerCar->texture) {
        EXPECT_EQ(r.playerCar->texture->path, "Images/car13.png");
    }
    // The ground: a square of 32 × 32 tiles of the track's picture.
    EXPECT_EQ(r.groundFill->width, apex::race::kGroundSize);
    EXPECT_EQ(r.groundFill->fillScaleX, apex::race::kGroundTextureScale);
    EXPECT_TRUE(r.groundFill->fillRepeat);
    ASSERT_TRUE(r.groundFill->fillTexture);
    EXPECT_EQ(r.groundFill->fillTexture->path, "Images/bg1.png");
    // Each tile at the picture's own size.
    EXPECT_EQ(r.groundFill->width * r.groundFill->fillScaleX, r.groundFill->fillTexture->width);
    EXPECT_EQ(r.groundFill->parent(), r.worldGroup.get());
    // The physics world runs with the track's iterations.
    EXPECT_EQ(rg.engine().physics().positionIterations(), 8);
    EXPECT_EQ(rg.engine().physics().velocityIterations(), 3);
    // Channel 5 plays the engine without end.
    json ch = rg.engine().audio().dump()["channels"]["5"];
    EXPECT_EQ(ch["sound"], "sounds/engine.mp3");
    EXPECT_EQ(ch["loops"], -1);
}

TEST(RaceStart, DrawOrderFromTheWorldUpToTheFader) {
    RaceGame rg;
    rg.enter();
    Race& r = rg.race();
    auto& kids = rg.engine().display().root().children();
    auto at = [&](const plat::Obj& o) { return std::find(kids.begin(), kids.end(), o) - kids.begin(); };
    auto road = rg.object("road", "img_1")->display;
    EXPECT_LT(at(r.worldGroup), at(road));
    EXPECT_LT(at(road), at(r.playerCar));
    EXPECT_LT(at(r.playerCar), at(r.finishLine));
    EXPECT_LT(at(r.finishLine), at(r.controls.acc));
    EXPECT_LT(at(r.controls.rightArrow), at(r.controls.accelArea));
    // Hit areas in the order accelerator, right, left, brake.
    EXPECT_LT(at(r.controls.accelArea), at(r.controls.rightArea));
    EXPECT_LT(at(r.controls.rightArea), at(r.controls.leftArea));
    EXPECT_LT(at(r.controls.leftArea), at(r.controls.brake));
    EXPECT_LT(at(r.controls.brake), at(r.pauseArea));
    EXPECT_LT(at(r.pauseArea), at(rg.game().fader));
}

TEST(RaceStart, TheFirstFrameCarriesTheWholeTimeStamp) {
    RaceGame rg;
    rg.step(150000);  // 150 s on the menus before the race
    rg.game().adverts.interstitialShown();
    rg.enter();
    rg.steps(1, 16);  // the race's first frame
    const RaceState& s = rg.st();
    EXPECT_EQ(s.frameDelta, 150016);
    EXPECT_EQ(rg.game().adverts.raceTimeSinceInterstitialMs(), 150016);
    EXPECT_EQ(s.raceTime, 0);
    EXPECT_EQ(s.countdownClock, 0);  // not armed yet
    EXPECT_EQ(rg.record().ratingTimeMs, 0);
    // The first delta made a skid mark and drew both read-outs.
    EXPECT_EQ(rg.race().skidMarks(), 1);
    EXPECT_FALSE(rg.text("v: 0 km/h").is_null());
    EXPECT_FALSE(rg.text("time: 0").is_null());
}

TEST(RaceStart, CountdownShowsOneStepPerFrameAndStartsAt1500) {
    // Frame deltas after arming, and what each frame shows.
    struct Case {
        const char* name;
        std::vector<double> deltas;
        std::vector<std::string> shown;  // text of the countdown slot after each frame
        std::vector<std::string> states;
    } cases[] = {
        {"even frames",
         {100, 400, 500, 499, 1},
         {"3", "2", "1", "1", "go!"},
         {"waiting", "waiting", "waiting", "waiting", "playing"}},
        {"one long frame", {1200, 400}, {"3", "2"}, {"waiting", "playing"}},
        {"late arming frame", {2000}, {"3"}, {"playing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        rg.enter();
        rg.step(16);
        rg.step(150);  // the arming timer fires before this frame's handlers
        Race& r = rg.race();
        ASSERT_TRUE(r.st.countdownArmed);
        // The arming frame already counted its delta and showed "3".
        r.st.countdownClock = 0;
        r.st.countdownShown = {};
        for (std::size_t i = 0; i < c.deltas.size(); ++i) {
            r.st.frameDelta = c.deltas[i];
            apex::race::runCountdown(r);
            EXPECT_EQ(r.countdownSlot.text(), c.shown[i]) << "frame " << i;
            EXPECT_EQ(rg.state(), c.states[i]) << "frame " << i;
        }
    }
}

TEST(RaceStart, NoCarMovesBeforeGoAndTheRaceStarts1500AfterArming) {
    RaceGame rg;
    rg.enter();
    rg.run("key up down");
    double armedAt = -1, playingAt = -1;
    auto carStart = rg.carOnTrack();
    auto opp = rg.race().opponentCar;
    double oppX = opp->x() - rg.race().worldGroup->x(), oppY = opp->y() - rg.race().worldGroup->y();
    std::vector<std::string> steps;
    for (int i = 0; i < 200 && playingAt < 0; ++i) {
        rg.step(10);
        const RaceState& s = rg.st();
        if (s.countdownArmed && armedAt < 0) armedAt = rg.now;
        if (rg.race().countdownSlot.text() != (steps.empty() ? "" : steps.back()))
            steps.push_back(rg.race().countdownSlot.text());
        if (rg.state() == "playing") playingAt = rg.now;
        if (playingAt < 0) {
            EXPECT_EQ(s.carSpeed, 0);
            EXPECT_EQ(rg.carOnTrack(), carStart);
            EXPECT_EQ(opp->x() - rg.race().worldGroup->x(), oppX);
            EXPECT_EQ(opp->y() - rg.race().worldGroup->y(), oppY);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"3", "2", "1", "go!"}));
    EXPECT_NEAR(playingAt - armedAt, 1500, 10);
    auto t = rg.text("go!");
    ASSERT_FALSE(t.is_null());
    EXPECT_EQ(t["scale"], apex::race::kCountdownScale);
    EXPECT_EQ(t["style"], 1);
    EXPECT_EQ(t["y"], rg.game().screen.centerY - apex::race::kCountdownAboveCentre);
    // The pedal held through the countdown acts in the first "playing" frame.
    rg.step(10);
    EXPECT_GT(rg.st().carSpeed, 0);
}

TEST(RacePause, TheBackKeyPausesInAnyStateAndResumeStartsAtOnce) {
    RaceGame rg;
    rg.enter();
    rg.steps(30, 10);  // armed, "3" shown
    ASSERT_EQ(rg.state(), "waiting");
    // The pause area does nothing during the countdown.
    auto& s = rg.game().screen;
    rg.run("tap " + std::to_string(s.centerX) + " " + std::to_string(s.screenTop + 20));
    EXPECT_TRUE(rg.alert().is_null());
    EXPECT_EQ(rg.state(), "waiting");

    rg.run("key back up");
    EXPECT_EQ(rg.state(), "paused");
    EXPECT_EQ(rg.alert()["title"], "GAME PAUSED");
    double clock = rg.st().countdownClock, raceTime = rg.st().raceTime,
           ads = rg.game().adverts.raceTimeSinceInterstitialMs();
    rg.steps(50, 10);
    EXPECT_EQ(rg.st().countdownClock, clock);  // the countdown does not run while paused
    EXPECT_EQ(rg.st().raceTime, raceTime);
    EXPECT_EQ(rg.game().adverts.raceTimeSinceInterstitialMs(), ads + 500);
    rg.run("alert 1");  // RESUME
    EXPECT_EQ(rg.state(), "playing");
    EXPECT_FALSE(rg.st().countdownShown[3]);  // "go!" never comes
    rg.steps(10, 10);
    EXPECT_EQ(rg.st().raceTime, 100);
    EXPECT_FALSE(rg.st().countdownShown[3]);
}

TEST(RacePause, ThePauseAreaWhilePlayingAndQuit) {
    RaceGame rg;
    rg.enterAndStart();
    auto& s = rg.game().screen;
    rg.run("tap " + std::to_string(s.centerX + 140) + " " + std::to_string(s.screenTop + 40));
    EXPECT_EQ(rg.state(), "paused");
    json a = rg.alert();
    EXPECT_EQ(a["title"], "GAME PAUSED");
    EXPECT_EQ(a["message"], "Game is paused. Resume or quit?");
    EXPECT_EQ(a["buttons"], json({"RESUME", "QUIT", "HELP"}));
    // A tap while paused goes to the dialog, not the race.
    rg.run("alert 2");  // QUIT
    EXPECT_EQ(rg.engine().scenes().currentName(), "tracks");
    EXPECT_FALSE(rg.engine().scenes().exists("play"));
    EXPECT_TRUE(rg.engine().dump()["race"].is_null());
    EXPECT_EQ(rg.engine().dump()["globals"]["gameState"], "paused") << "the last race's phase stays";
}

// Closed without a button (Escape in the window, "alert dismiss" headless) the
// dialog resumes the race exactly as RESUME does: no race left standing still
// with no dialog on screen.
TEST(RacePause, ClosingTheDialogWithoutAButtonResumes) {
    for (const char* answer : {"1", "dismiss"}) {
        SCOPED_TRACE(answer);
        RaceGame rg;
        rg.enterAndStart();
        rg.run("key up down");
        rg.steps(30, 10);
        rg.run("key back up");
        ASSERT_EQ(rg.state(), "paused");
        double raceTime = rg.st().raceTime;
        auto [x, y] = rg.carOnTrack();
        rg.run(std::string("alert ") + answer);
        EXPECT_TRUE(rg.alert().is_null());
        EXPECT_EQ(rg.state(), "playing");
        rg.steps(10, 10);
        EXPECT_EQ(rg.st().raceTime, raceTime + 100);
        EXPECT_NE(rg.carOnTrack(), std::make_pair(x, y)) << "the car drives on";
    }
}

// The engine is silent while the race is paused and comes back at the volume
// it had, whichever way the dialog is opened and closed; during the countdown
// that is the volume start-up gave the channel.
TEST(RacePause, TheEngineIsSilentWhilePaused) {
    struct Case {
        const char* name;
        bool started;      // paused while playing (after the pedal) or in the countdown
        bool byPauseArea;  // or the back key
        const char* answer;
    } cases[] = {
        {"pause area, RESUME", true, true, "1"},
        {"back key, closed without a button", true, false, "dismiss"},
        {"in the countdown", false, false, "1"},
        {"QUIT", true, false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        auto channel5 = [&] { return rg.engine().audio().dump()["channels"]["5"]["volume"].get<double>(); };
        if (c.started) {
            rg.enterAndStart();
            rg.run("key up down");
            rg.steps(100, 16);
        } else {
            rg.enter();
            rg.steps(10, 16);
        }
        const double before = channel5();
        EXPECT_GT(before, 0.5);
        const auto& s = rg.game().screen;
        rg.run(c.byPauseArea ? "tap " + std::to_string(s.centerX) + " " + std::to_string(s.screenTop + 20)
                             : std::string("key back up"));
        ASSERT_EQ(rg.state(), "paused");
        EXPECT_EQ(channel5(), 0);
        rg.steps(20, 16);
        EXPECT_EQ(channel5(), 0) << "no frame brings it back while paused";
        rg.run(std::string("alert ") + c.answer);
        EXPECT_DOUBLE_EQ(channel5(), before);
    }
}

TEST(RacePause, HelpFromThePauseDialogKeepsTheRaceAndComesBackToTheDialog) {
    for (const char* leave : {"key back up", "key return down", "tap 640 400"}) {
        SCOPED_TRACE(leave);
        RaceGame rg;
        rg.enterAndStart();
        rg.steps(30, 10);
        double raceTime = rg.st().raceTime;
        rg.run("key back up");
        rg.run("alert 3");  // HELP
        EXPECT_TRUE(rg.alert().is_null());
        json race = rg.engine().dump()["race"];
        ASSERT_TRUE(race.contains("help")) << "the help page over the race";
        EXPECT_EQ(race["help"]["title"], "how to play");
        EXPECT_EQ(rg.state(), "paused");
        rg.steps(30, 10);
        EXPECT_EQ(rg.st().raceTime, raceTime) << "the race waits under the help page";
        rg.run(leave);
        EXPECT_FALSE(rg.engine().dump()["race"].contains("help"));
        EXPECT_EQ(rg.alert()["title"], "GAME PAUSED");
        rg.run("alert 1");
        EXPECT_EQ(rg.state(), "playing");
        rg.steps(10, 10);
        EXPECT_EQ(rg.st().raceTime, raceTime + 100);
        // The program may end with the page open: the race and the game go
        // without touching each other.
        rg.run("key back up");
        rg.run("alert 3");
    }
}
