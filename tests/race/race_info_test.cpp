// What the player reads of the race: progress along the racing line, the
// place and the gap it gives, their texts, the camera's view, the results card.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "race/Camera.h"
#include "race/RaceInfo.h"
#include "race/RaceSounds.h"
#include "race/ResultsCard.h"
#include "race/Tuning.h"
#include "race_game.h"

using namespace race_test;
using apex::race::LineProgress;

namespace {
// A square loop of four points, 100 apart.
const apex::race::RacingLine kSquare({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
}  // namespace

TEST(RaceInfo, ProgressFollowsTheLineRoundTheLoopAndTimesEachPoint) {
    LineProgress p;
    p.update(kSquare, 50, -5, 0);  // on the first side, halfway
    EXPECT_DOUBLE_EQ(p.along(), 0.5);
    // Round the loop: each point reached is timed once, and a lap counts on.
    struct Step {
        double x, y, t, along;
    } steps[] = {{105, 40, 1000, 1.4}, {60, 103, 2000, 2.4}, {-2, 50, 3000, 3.5}, {30, 0, 4000, 4.3}};
    for (auto s : steps) {
        p.update(kSquare, s.x, s.y, s.t);
        EXPECT_NEAR(p.along(), s.along, 1e-9) << s.t;
    }
    EXPECT_EQ(p.furthest(), 4);
    EXPECT_DOUBLE_EQ(p.timeAt(1), 1000);
    EXPECT_DOUBLE_EQ(p.timeAt(4), 4000);
    EXPECT_LT(p.timeAt(5), 0);  // not reached
    // Backing up gives progress back but keeps the times.
    p.update(kSquare, 0, 30, 5000);
    EXPECT_NEAR(p.along(), 3.7, 1e-9);
    EXPECT_DOUBLE_EQ(p.timeAt(4), 4000);
}

TEST(RaceInfo, CarsStartingEitherSideOfTheFirstPointCountFromTheSameLap) {
    LineProgress a, b;
    a.update(kSquare, 10, 0, 0);   // just past point 1: 0.1
    b.update(kSquare, -10, 5, 0);  // just before it, on the last side: 3.95
    b.alignTo(a, 4);
    EXPECT_NEAR(b.along(), -0.05, 1e-9);
    b.update(kSquare, 20, 0, 500);
    EXPECT_NEAR(b.along(), 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(b.timeAt(0), 500);
}

// A car is looked for a few segments behind and ahead of where it was. On a
// hairpin the far leg lies within that reach and close by: a car that comes
// nearer to it than to its own leg is counted on it, ahead or behind.
TEST(RaceInfo, ProgressFindsTheNearerLegOfAHairpinWithinReach) {
    // Out along y = 0, back along y = 20, then a long way round to the start.
    const apex::race::RacingLine hairpin(
        {{0, 0}, {100, 0}, {200, 0}, {200, 20}, {100, 20}, {0, 20}, {0, 400}, {-100, 400}, {-100, 0}});
    struct Case {
        const char* what;
        double x0, y0, along0;  // where the car was, and its progress then
        double x1, y1, along1;  // where it is now, and its progress now
    } cases[] = {
        {"stays on its leg", 50, -2, 0.5, 70, -1, 0.7},
        {"the far leg, ahead", 50, -2, 0.5, 150, 14, 3.5},
        {"the far leg, behind", 150, 22, 3.5, 150, 5, 1.5},
    };
    for (const Case& c : cases) {
        LineProgress p;
        p.update(hairpin, c.x0, c.y0, 0);
        EXPECT_DOUBLE_EQ(p.along(), c.along0) << c.what;
        p.update(hairpin, c.x1, c.y1, 100);
        EXPECT_DOUBLE_EQ(p.along(), c.along1) << c.what;
    }
}

TEST(RaceInfo, Texts) {
    EXPECT_EQ(apex::race::lapText(1), "lap 1/2");
    EXPECT_EQ(apex::race::lapText(2), "lap 2/2");
    EXPECT_EQ(apex::race::lapText(apex::race::kFinishedLap), "lap 2/2");  // after the finish
    EXPECT_EQ(apex::race::positionText(1), "1st");
    EXPECT_EQ(apex::race::positionText(2), "2nd");
    EXPECT_EQ(apex::race::gapText(1.24, 1), "ahead 1.2s");
    EXPECT_EQ(apex::race::gapText(0, 1), "ahead 0s");
    EXPECT_EQ(apex::race::gapText(0, 2), "behind 0s");  // passed, not yet timed at a point
    EXPECT_EQ(apex::race::gapText(-0.35, 2), "behind 0.4s");
}

TEST(RaceInfo, ResultsCardLines) {
    apex::race::RaceResult won;
    won.won = true;
    won.marginSeconds = 3.04;
    won.raceTime = 61.2;
    won.best = 61.2;
    won.newBest = true;
    won.bestCoins = 1000;
    won.winCoins = 5500;
    won.unlockedTrack = 2;
    won.unlockedTier = 1;
    EXPECT_EQ(apex::race::resultLines(won),
              (std::vector<std::string>{"won by 3s", "race time 61.2s   best 61.2s new!",
                                        "coins: best time +1000, first win +5500", "unlocked: track 2 tier 1"}));
    apex::race::RaceResult lost;
    lost.marginSeconds = 0.45;
    lost.raceTime = 70;
    lost.best = 65.5;
    EXPECT_EQ(apex::race::resultLines(lost), (std::vector<std::string>{"lost by 0.5s", "race time 70s   best 65.5s",
                                                                       "coins: none", "unlocked: nothing new"}));
}

// The look-ahead view leads the car by half the way to the screen's edge at
// top speed, the world drawn at three quarters; the car, the track and the
// dump stay where the centred camera has them.
TEST(RaceInfo, LookAheadMovesOnlyThePicture) {
    std::vector<std::pair<double, double>> carPlaces;  // with each camera
    for (const char* camera : {"centred", "look-ahead"}) {
        RaceGame rg(Settings{{"camera", camera}});
        rg.enterAndStart();
        Race& r = rg.race();
        r.st.carSpeed = r.st.carTopSpeed;  // heading up the screen
        rg.steps(120, 1000.0 / 60);
        const plat::Display::View& v = rg.engine().display().view;
        nlohmann::json d = r.dump();
        EXPECT_EQ(d["camera"], camera);
        // Where the rules have the car: the same with either camera.
        carPlaces.emplace_back(r.playerCar->x(), r.playerCar->y());
        EXPECT_EQ(carPlaces.back(), carPlaces.front());
        EXPECT_TRUE(r.playerCar->inView && r.worldGroup->inView && r.opponentCar->inView);
        if (std::string(camera) == "centred") {
            EXPECT_EQ(v.x, 0);
            EXPECT_EQ(v.y, 0);
            EXPECT_EQ(v.scale, 1);
            continue;
        }
        double share = r.st.carSpeed / r.st.carTopSpeed;
        double h = r.playerCar->rotation() * M_PI / 180;
        // Against the direction of travel, most of the way to the full lead.
        EXPECT_EQ(v.scale, 1 - apex::race::kLookAheadZoomOut);
        double full = apex::race::kLookAheadLead * rg.game().screen.screenHeight / 2;
        EXPECT_GT(-v.x * std::sin(h) + v.y * std::cos(h), 0.9 * share * full * std::fabs(std::cos(h)));
        // Ahead on screen: from the car's drawn place to the edge, in world units,
        // at least twice the centred view's (heading nearly straight up).
        double carDrawnY = rg.game().screen.centerY + v.y;
        EXPECT_GE(carDrawnY / v.scale, 2 * 0.9 * share * rg.game().screen.centerY);
        // The menus are drawn as they are.
        rg.engine().scenes().change("tracks");
        rg.step(1000.0 / 60);
        EXPECT_EQ(rg.engine().display().view.scale, 1);
    }
}

TEST(RaceInfo, TheDumpCarriesPositionAndGap) {
    RaceGame rg;
    rg.enterAndStart();
    nlohmann::json d = rg.race().dump();
    EXPECT_EQ(d["position"], 1);
    EXPECT_EQ(d["gap"], 0.0);
    EXPECT_TRUE(d["resultsCard"].is_null());
    // The texts under the time, a glyph's width from the right edge.
    rg.steps(10, 1000.0 / 60);
    nlohmann::json lap = rg.text("lap 1/2");
    ASSERT_FALSE(lap.is_null());
    EXPECT_EQ(lap["align"], "right");
    EXPECT_LE(lap["x"].get<double>(), rg.game().screen.screenRight - apex::race::kInfoScale * 50);
    ASSERT_FALSE(rg.text("1st").is_null());
}

// The engine's pitch follows the speed; the tyres squeal while the car turns
// hard at speed and stop with the turn; with sounds off none of it plays.
TEST(RaceSounds, EnginePitchAndSqueal) {
    for (const char* soundsOn : {"true", "false"}) {
        RaceGame rg(Settings{{"soundsEnabled", soundsOn}});
        rg.enterAndStart();
        Race& r = rg.race();
        auto channel = [&](const char* n) { return rg.engine().audio().dump()["channels"][n]; };
        r.st.carSpeed = r.st.carTopSpeed;
        r.st.accelHeld = true;
        r.st.leftHeld = true;
        rg.steps(3, 1000.0 / 60);
        bool on = std::string(soundsOn) == "true";
        EXPECT_EQ(channel("3")["playing"], on) << soundsOn;
        EXPECT_EQ(channel("5")["playing"], on) << soundsOn;
        double fast = channel("5")["rate"].get<double>();
        r.st.leftHeld = false;
        r.st.accelHeld = false;
        r.st.carSpeed = 0.2 * r.st.carTopSpeed;
        rg.step(1000.0 / 60);
        EXPECT_EQ(channel("3")["playing"], false);
        double slow = channel("5")["rate"].get<double>();
        EXPECT_GT(fast, slow);
        EXPECT_NEAR(fast, apex::race::enginePitch(r.st.carSpeed > 0 ? 1.0 : 0), 0.05);
    }
}

// A contact of the player's car sounds by what the other object's picture
// shows: a thud on a wall, tree or car, a splash on oil and water, a scrape on
// gravel, nothing on the road. Each picture is touched twice, the second time
// told by what was found the first.
TEST(RaceSounds, ContactsSoundByThePicture) {
    struct Case {
        const char* picture;
        const char* channel;  // the channel that plays, or null for none
        const char* sound;
    } cases[] = {
        {"Images/barrier.png", "2", "sounds/thud.mp3"}, {"Images/tree.png", "2", "sounds/thud.mp3"},
        {"Images/car5.png", "2", "sounds/thud.mp3"},    {"Images/obst4.png", "4", "sounds/splash.mp3"},
        {"Images/obst1.png", "4", "sounds/scrape.mp3"}, {"Images/grass.png", nullptr, nullptr},
    };
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        plat::Obj other = rg.engine().display().makeImage(c.picture, 0, 0);
        ASSERT_TRUE(other);
        for (int time = 0; time < 2; ++time) {
            for (const char* ch : {"2", "4"}) rg.engine().audio().stop(std::stoi(ch));
            r.sounds.onContact(r, other.get());
            nlohmann::json channels = rg.engine().audio().dump()["channels"];
            for (const char* ch : {"2", "4"}) {
                const bool playing = channels.contains(ch) && channels[ch]["playing"] == true;
                EXPECT_EQ(playing, c.channel && std::string(ch) == c.channel) << "channel " << ch << ", time " << time;
            }
            if (c.channel) {
                EXPECT_EQ(channels[c.channel]["sound"], c.sound);
            }
        }
        other->destroy();
    }
}

// Driven by the keyboard, the controls' pictures fade out after a few seconds;
// a touch on a control or the mouse moving over the window brings them back
// at once. A finger held keeps them; after the mouse they fade again.
TEST(ControlsFade, KeyboardDrivingHidesTheControlsATouchOrTheMouseBringsThemBack) {
    struct Case {
        const char* what;
        std::function<void(RaceGame&)> back;
        double alphaLater;  // after twice the fade's wait more of keyboard driving
    } cases[] = {
        {"a finger on the left arrow's area",
         [](RaceGame& rg) {
             const plat::DisplayObject& left = *rg.race().controls.leftArea;
             rg.run("touch began " + std::to_string(left.x()) + " " + std::to_string(left.y()));
         },
         1},
        // Hovering far from every control, as a mouse does on its way to the pause button.
        {"the mouse moving", [](RaceGame& rg) { rg.engine().injectPointerMove(640, 500); }, 0},
    };
    const double frame = 1000.0 / 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaceGame rg;
        rg.enterAndStart();
        Race& r = rg.race();
        const apex::race::Controls& controls = r.controls;
        auto alphas = [&] {
            return std::vector<double>{controls.acc->alpha, controls.brakeArrow->alpha, controls.leftArrow->alpha,
                                       controls.rightArrow->alpha};
        };
        rg.run("key up down");
        rg.steps(static_cast<int>(apex::race::kControlsFadeAfterMs / frame) - 2, frame);
        EXPECT_EQ(alphas(), std::vector<double>(4, 1));
        rg.steps(static_cast<int>(apex::race::kControlsFadeMs / frame) + 4, frame);
        EXPECT_EQ(alphas(), std::vector<double>(4, 0));
        EXPECT_EQ(r.dump()["controlsAlpha"], 0.0);
        c.back(rg);
        rg.step(frame);
        EXPECT_EQ(alphas(), std::vector<double>(4, 1));
        EXPECT_EQ(r.dump()["controlsAlpha"], 1.0);
        rg.steps(static_cast<int>(2 * apex::race::kControlsFadeAfterMs / frame), frame);
        EXPECT_EQ(controls.acc->alpha, c.alphaLater);
    }
}

// With the touch controls set to "always" they stay drawn however long the
// keyboard drives.
TEST(ControlsFade, AlwaysKeepsTheControlsDrawn) {
    RaceGame rg(Settings{{"touchControls", "always"}});
    rg.enterAndStart();
    Race& r = rg.race();
    rg.run("key up down");
    double frame = 1000.0 / 60;
    rg.steps(static_cast<int>(3 * apex::race::kControlsFadeAfterMs / frame), frame);
    EXPECT_EQ(r.controls.acc->alpha, 1);
    EXPECT_EQ(r.controls.leftArrow->alpha, 1);
}
