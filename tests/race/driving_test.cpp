// The player's car: the driving rule step by step, the touch rule of the four
// controls, and the keyboard acting on the same flags.
#include <cmath>

#include "race/Keyboard.h"
#include "race/Opponent.h"
#include "race/Tuning.h"
#include "race_game.h"
#include "shell/Feedback.h"

using namespace race_test;
using apex::race::Control;

namespace {

// Car 1: accel 145, braking 105, top speed 235 (30 %: 70.5), steering 0.96.
struct DriveCase {
    // Speed and heading before the step, the held pedals and steering, the ground under the car,
    // the frame time in ms, and the speed and heading expected after one call of drivePlayer().
    const char* name;
    double v, heading;
    bool accel, brake, left, right, onRoad, onObstacle;
    double dt;
    double expectV, expectHeading;
};

// Short names keep each row of the tables on one line; the control tests below use them for the
// expected flags too.
constexpr bool Y = true, N = false;

// Over 100 ms the drag takes 1 and the accelerator gives 145 * 0.1 = 14.5, scaled by the share of
// top speed still free after the drag: from 100 that is (235 - 99) / 235, hence 136 / 235. At or
// below standstill the pull is the braking rate instead, 10.5, and the brake there pushes back
// with 14.5. The reverse limit is tested before the push, so -70 may reach -84.5 while -71 stays.
// Off the road 20 more is lost above 70.5: 100 - 1 - 20 = 79.
const DriveCase kDriveCases[] = {
    // name                         v     head  acc brk lft rgt road obst  dt   → v            heading
    {"no turn standing still", 0, 0, N, N, Y, N, Y, N, 100, 0, 0},
    {"turn grows with speed", 25, 0, N, N, N, Y, Y, N, 100, 24, 7.2},
    {"turn capped above 50", 80, 10, N, N, Y, N, Y, N, 100, 79, 355.6},
    {"turn at 50 and at 200 same", 200, 100, N, N, N, Y, Y, N, 100, 199, 114.4},
    {"reversing turns the nose", -30, 0, N, N, Y, N, Y, N, 100, -30, 351.36},
    {"drag above 5", 5.5, 0, N, N, N, N, Y, N, 100, 4.5, 0},
    {"no drag at 5", 5, 0, N, N, N, N, Y, N, 100, 5, 0},
    {"no drag in reverse", -20, 0, N, N, N, N, Y, N, 100, -20, 0},
    {"tapered acceleration", 100, 0, Y, N, N, N, Y, N, 100, 99 + 14.5 * 136 / 235, 0},
    {"pull from a standstill", 0, 0, Y, N, N, N, Y, N, 100, 10.5, 0},
    {"pull out of reverse", -30, 0, Y, N, N, N, Y, N, 100, -19.5, 0},
    {"at top speed", 235, 0, Y, N, N, N, Y, N, 100, 234 + 14.5 / 235, 0},
    {"braking forward", 50, 0, N, Y, N, N, Y, N, 100, 38.5, 0},
    {"brake from standstill", 0, 0, N, Y, N, N, Y, N, 100, -14.5, 0},
    {"reverse may pass the limit", -70, 0, N, Y, N, N, Y, N, 100, -84.5, 0},
    {"reverse limit", -71, 0, N, Y, N, N, Y, N, 100, -71, 0},
    {"both pedals, accel first", 100, 0, Y, Y, N, N, Y, N, 100, 99 + 14.5 * 136 / 235 - 10.5, 0},
    {"off road above 30 %", 100, 0, Y, N, N, N, N, N, 100, 79 + 14.5 * 156 / 235, 0},
    {"off road below 30 %", 60, 0, N, N, N, N, N, N, 100, 59, 0},
    {"obstacle at speed", 100, 0, N, N, N, N, Y, Y, 100, 49.5, 0},
    {"obstacle at 31 keeps it", 31, 0, N, N, N, N, Y, Y, 10, 30.9, 0},
    {"obstacle at 30 nothing", 30, 0, N, N, N, N, Y, Y, 10, 29.9, 0},
    {"obstacle in reverse", -40, 0, N, N, N, N, Y, Y, 10, -38, 0},
    {"obstacle at -31 keeps it", -31, 0, N, N, N, N, Y, Y, 10, -31, 0},
};

}  // namespace

TEST(RaceDriving, EachStepOfTheDrivingRule) {
    RaceGame rg;
    rg.select(1, 1, 1);
    rg.enterAndStart();
    Race& r = rg.race();
    for (const DriveCase& c : kDriveCases) {
        SCOPED_TRACE(c.name);
        RaceState& s = r.st;
        // One race serves all the cases, so every input of the rule is set anew for each; a flag
        // left out would carry over from the row before. The car's position does drift from case
        // to case, but nothing here reads it.
        s.carSpeed = c.v;
        s.accelHeld = c.accel;
        s.brakeHeld = c.brake;
        s.leftHeld = c.left;
        s.rightHeld = c.right;
        s.carOnRoad = c.onRoad;
        s.carOnObstacle = c.onObstacle;
        s.frameDelta = c.dt;
        r.playerCar->setRotation(c.heading);
        // Called directly and not through a frame step, so no physics contact can change the road
        // and obstacle flags just set.
        apex::race::drivePlayer(r);
        // The obstacle rows fit a cut of half the speed per 100 ms, taken only if more than 30
        // remains: 99 becomes 49.5, and -40 over 10 ms becomes -40 * 0.95 = -38. From 31 the cut
        // would leave about 29.4, so only the drag applies and 30.9 remains.
        EXPECT_NEAR(s.carSpeed, c.expectV, 1e-9);
        // Full steering turns 14.4 degrees in 100 ms from speed 50 upwards and proportionally less
        // below: 25 gives 7.2. In reverse the size of the speed counts, so left at -30 turns 8.64
        // to the left, and 0 wraps round to 351.36.
        EXPECT_NEAR(r.playerCar->rotation(), c.expectHeading, 1e-9);
    }
}

TEST(RaceDriving, TheCarMovesAlongItsHeadingWithTheSpeedFromBefore) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    struct Case {
        // Heading 0 points up the screen, towards smaller y, and angles grow clockwise. Speed 100
        // for 100 ms covers 50 units; a negative speed moves the car against its heading, so -40
        // at heading 180 goes up by 20.
        double heading, v, dx, dy;
    } cases[] = {{0, 100, 0, -50}, {90, 100, 50, 0}, {180, -40, 0, -20}, {270, 10, -5, 0}};
    for (auto c : cases) {
        r.st.accelHeld = true;  // changes the speed only after the move
        r.st.carSpeed = c.v;
        r.st.frameDelta = 100;
        r.playerCar->setPosition(640, 360);
        r.playerCar->setRotation(c.heading);
        apex::race::drivePlayer(r);
        EXPECT_NEAR(r.playerCar->x() - 640, c.dx, 1e-9) << c.heading;
        EXPECT_NEAR(r.playerCar->y() - 360, c.dy, 1e-9) << c.heading;
    }
}

TEST(RaceDriving, NothingMovesWhileWaitingOrPaused) {
    RaceGame rg;
    rg.enter();
    Race& r = rg.race();
    for (auto phase : {apex::race::RacePhase::Waiting, apex::race::RacePhase::Paused}) {
        const char* state = apex::race::toString(phase);
        rg.setState(phase);
        // Both cars get a speed, the accelerator and a frame time, so a missing check of the phase
        // would show as a changed speed or place.
        r.st.carSpeed = 100;
        r.st.opponentSpeed = 100;
        r.st.accelHeld = true;
        r.st.frameDelta = 100;
        double x = r.playerCar->x(), ox = r.opponentCar->x(), oy = r.opponentCar->y();
        apex::race::drivePlayer(r);
        apex::race::driveOpponent(r);
        EXPECT_EQ(r.st.carSpeed, 100) << state;
        EXPECT_EQ(r.playerCar->x(), x) << state;
        EXPECT_EQ(r.opponentCar->x(), ox) << state;
        EXPECT_EQ(r.opponentCar->y(), oy) << state;
    }
}

TEST(RaceDriving, OffRoadTheSpeedSettlesAtThirtyPercentOfTopSpeed) {
    RaceGame rg;
    rg.select(1, 1, 1);
    rg.enterAndStart();
    Race& r = rg.race();
    r.st.carSpeed = 200;
    // 1200 frames are 20 s, far longer than the fall from 200 takes.
    for (int i = 0; i < 1200; ++i) {
        r.st.accelHeld = true;
        r.st.carOnRoad = false;
        r.st.frameDelta = 1000.0 / 60;
        apex::race::drivePlayer(r);
    }
    // The speed does not come to rest but swings about 30 % of 235. Above the limit a frame takes
    // off about 3.3 for the ground, below it the accelerator adds about 1.5 net, and the tolerance
    // covers both steps.
    EXPECT_NEAR(r.st.carSpeed, 70.5, 2.5);
}

TEST(RaceDriving, WithoutPedalsTheCarRollsDownToFiveAndKeepsRolling) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    r.st.carSpeed = 100;
    // Rolling from 100 down to 5 at 10 per second takes 9.5 s; the 1000 frames last nearly 17 s,
    // so the rest shows that the speed then holds.
    for (int i = 0; i < 1000; ++i) {
        r.st.frameDelta = 1000.0 / 60;
        apex::race::drivePlayer(r);
    }
    EXPECT_LE(r.st.carSpeed, 5);
    // The last frame with drag starts just above 5 and takes 10 / 60, about 0.17, so the speed can
    // end below 5 by less than that. The 1e-9 allows for rounding.
    EXPECT_GT(r.st.carSpeed, 5 - 10.0 / 60 - 1e-9);
}

// ---- The touch rule ------------------------------------------------------------

namespace {
// A point of an area: fx, fy from -0.5 (left, top edge) to 0.5 (right, bottom edge).
// Written in shortest round-trip form, so a point on the zone's bound stays on it.
std::string at(const plat::Obj& area, double fx, double fy) {
    // The area's x and y are its centre, so (0, 0) is the middle and (0.4, -0.4) lies 40 % of the
    // width to the right and 40 % of the height up.
    return json(area->x() + fx * area->width).dump() + " " + json(area->y() + fy * area->height).dump();
}
struct Flags {
    bool acc, brk, left, right;
    bool operator==(const Flags&) const = default;
};
// The order follows the fields of Flags and of every expected value in the tables: accelerator,
// brake, left, right.
Flags flags(const RaceState& s) { return {s.accelHeld, s.brakeHeld, s.leftHeld, s.rightHeld}; }
// GoogleTest finds this operator through the type's namespace and prints the named flags when a
// comparison fails.
std::ostream& operator<<(std::ostream& o, const Flags& f) {
    return o << "acc " << f.acc << " brk " << f.brk << " left " << f.left << " right " << f.right;
}
}  // namespace

TEST(RaceControls, TheTouchRuleAndItsOuterBand) {
    RaceGame rg;
    rg.enter();
    const auto& c = rg.race().controls;
    // Each line is one touch event; the flags after it.
    struct Step {
        std::string line;
        Flags after;
    };
    // The steps share one race and build on each other, so moving or removing one changes the
    // flags expected after it. The number at the end of a line tells the fingers apart. Together
    // the rows place the inner zone's bound between 0.4, which still holds the control, and 0.45,
    // which lets it go.
    const std::vector<Step> steps = {
        {"touch began " + at(c.brake, 0, 0) + " 1", {N, Y, N, N}},
        {"touch began " + at(c.accelArea, 0, 0) + " 2", {Y, N, N, N}},   // the accelerator releases the brake
        {"touch moved " + at(c.brake, 0.1, 0) + " 1", {Y, Y, N, N}},     // the brake does not release it
        {"touch moved " + at(c.brake, 0.45, 0) + " 1", {Y, N, N, N}},    // into the outer band
        {"touch moved " + at(c.brake, 0.4, -0.4) + " 1", {Y, Y, N, N}},  // the zone's corner counts
        {"touch ended " + at(c.brake, 0.4, -0.4) + " 1", {Y, N, N, N}},
        {"touch began " + at(c.leftArea, 0, 0) + " 3", {Y, N, Y, N}},
        {"touch began " + at(c.rightArea, -0.2, 0.3) + " 4", {Y, N, N, Y}},  // the latest steering wins
        {"touch moved " + at(c.leftArea, 0.2, 0) + " 3", {Y, N, Y, N}},
        {"touch cancelled " + at(c.leftArea, 0.2, 0) + " 3", {Y, N, N, N}},
        {"touch moved " + at(c.accelArea, 0, 0.45) + " 2", {N, N, N, N}},  // the accelerator's outer band
        {"touch began " + at(c.accelArea, 0, 0) + " 5", {Y, N, N, N}},
        // A finger leaving the area without an event in the band: the control stays held.
        {"touch moved 640 100 5", {Y, N, N, N}},
        {"touch ended 640 100 5", {Y, N, N, N}},
    };
    for (const Step& s : steps) {
        rg.run(s.line);
        EXPECT_EQ(flags(rg.st()), s.after) << s.line;
    }
}

TEST(RaceControls, HitAreasAreSizedFromTheirImages) {
    RaceGame rg;
    rg.enter();
    const auto& c = rg.race().controls;
    const auto& s = rg.game().screen;
    namespace t = apex::race;
    // The expected centre applies to the image and its area alike; the rotation is that of the
    // image only.
    struct Case {
        plat::Obj image, area;
        double cx, cy, rotation, wFactor;
    } cases[] = {
        {c.acc, c.accelArea, s.screenRight - t::kPedalsFromRight, s.screenBottom - t::kAcceleratorFromBottom, 0,
         t::kAcceleratorAreaWidth},
        {c.brakeArrow, c.brake, s.screenRight - t::kPedalsFromRight, s.screenBottom - t::kBrakeFromBottom, 90,
         t::kArrowAreaWidth},
        {c.leftArrow, c.leftArea, s.screenLeft + t::kLeftArrowFromLeft, s.screenBottom - t::kArrowsFromBottom, 180,
         t::kArrowAreaWidth},
        {c.rightArrow, c.rightArea, s.screenLeft + t::kRightArrowFromLeft, s.screenBottom - t::kArrowsFromBottom, 0,
         t::kArrowAreaWidth},
    };
    for (auto& k : cases) {
        EXPECT_EQ(k.image->x(), k.cx);
        EXPECT_EQ(k.image->y(), k.cy);
        EXPECT_EQ(k.image->rotation(), k.rotation);
        EXPECT_EQ(k.area->x(), k.cx);
        EXPECT_EQ(k.area->y(), k.cy);
        // The factors multiply the image's own width and height, so the quarter turn of the brake
        // arrow does not swap them.
        EXPECT_DOUBLE_EQ(k.area->width, k.wFactor * k.image->width);
        EXPECT_DOUBLE_EQ(k.area->height, t::kAreaHeight * k.image->height);
        EXPECT_DOUBLE_EQ(k.area->alpha, apex::kHitAreaAlpha);
    }
}

TEST(RaceControls, KeysActLikeTouchesInTheInnerZone) {
    RaceGame rg;
    rg.enter();
    const auto& c = rg.race().controls;
    struct Step {
        std::string line;
        Flags after;
    };
    // In each line the last word is the press or release and the word before it is the key, so
    // "key down down" presses the down arrow. Two keys share one flag without counting: "w up"
    // ends the acceleration that "up" began. The x key belongs to no control and changes nothing.
    const std::vector<Step> steps = {
        {"key s down", {N, Y, N, N}},
        {"key up down", {Y, N, N, N}},    // the accelerator releases the brake
        {"key down down", {Y, Y, N, N}},  // the brake does not release the accelerator
        {"key down up", {Y, N, N, N}},
        {"key a down", {Y, N, Y, N}},
        {"key right down", {Y, N, N, Y}},  // the latest steering wins
        {"key right up", {Y, N, N, N}},
        {"key w up", {N, N, N, N}},
        // Touch and keys together: a key release ends the control as a touch end would.
        {"touch began " + at(c.leftArea, 0, 0) + " 1", {N, N, Y, N}},
        {"key d down", {N, N, N, Y}},
        {"touch moved " + at(c.leftArea, 0.1, 0) + " 1", {N, N, Y, N}},
        {"key left up", {N, N, N, N}},
        {"key x down", {N, N, N, N}},
    };
    for (const Step& s : steps) {
        rg.run(s.line);
        EXPECT_EQ(flags(rg.st()), s.after) << s.line;
    }
    // Keys are left to the other listeners: the back key still pauses.
    rg.setState(apex::race::RacePhase::Playing);
    rg.run("key back up");
    EXPECT_EQ(rg.state(), "paused");
}

TEST(RaceControls, TouchControlsSetToNeverAreNotDrawnAndTakeNoTouches) {
    for (const char* mode : {"auto", "always", "never"}) {
        SCOPED_TRACE(mode);
        // The setting is handed over at construction, so each mode needs a game of its own.
        RaceGame rg(std::map<std::string, std::string>{{"touchControls", mode}});
        rg.enter();
        const auto& c = rg.race().controls;
        const bool drawn = std::string(mode) != "never";
        for (const plat::Obj& o : {c.acc, c.brakeArrow, c.leftArrow, c.rightArrow}) EXPECT_EQ(o->visible, drawn);
        rg.run("touch began " + at(c.accelArea, 0, 0) + " 1");
        rg.run("touch began " + at(c.leftArea, 0, 0) + " 2");
        // With "never" the same two touches leave all four flags off; in the other modes they hold
        // the accelerator and left.
        EXPECT_EQ(flags(rg.st()), (Flags{drawn, N, drawn, N}));
        // The keyboard drives either way.
        rg.run("key d down");
        EXPECT_TRUE(rg.st().rightHeld);
    }
}
