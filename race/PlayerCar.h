// The player's car: the four controls with their touch rule, and the driving
// rule that moves the car along its heading every frame.
#pragma once

#include "platform/Display.h"
#include "platform/Events.h"
#include "platform/Physics.h"

namespace apex {
struct Config;
}

namespace apex::race {

struct Race;
struct RaceState;

enum class Control { Accelerator, Brake, Left, Right };

// The control images and their hit areas.
struct Controls {
    plat::Obj acc, brakeArrow, leftArrow, rightArrow;  // images
    plat::Obj accelArea, rightArea, leftArea, brake;   // hit areas
    plat::Obj area(Control c) const;
    // Whether the on-screen controls are drawn and take touches: always, unless
    // the player has set them to "never" ("auto" and "always" draw them).
    static bool touchable(const Config& config);
};

// The four images, then the four hit areas, above the ones before.
void createControls(Race& race);
void removeControls(Controls& controls);

// The inner zone: the middle 80 % of the area in each direction, bounds included.
bool inInnerZone(const plat::DisplayObject& area, double x, double y);

// The rule every control follows on each event: its own flag is cleared, and
// when the control is now held it is set and the flag it overrides cleared
// (the accelerator releases the brake; left and right release each other).
void applyControl(RaceState& st, Control c, bool held);
// A touch event on a control's hit area.
void onControlTouch(RaceState& st, Control c, const plat::DisplayObject& area, const plat::TouchEvent& e);
// A key or the autopilot: a press acts like a touch beginning in the inner
// zone, a release like the end of that touch.
inline void pressControl(RaceState& st, Control c, bool down) { applyControl(st, c, down); }

// The frame handler: steering, wrap, move, drag, off-road, accelerator,
// brake, obstacle, store. Only while "playing".
void drivePlayer(Race& race);

// A car on an obstacle loses 0.5 % of its speed per ms, but never down to
// 30 or below in size: the speed after one frame of `dt` ms.
double slowedByObstacle(double v, double dt);

// The player's car body (the car1b outline of levels/CarOutlines.h), for every car the player drives.
plat::BodyDef playerCarBody();

}  // namespace apex::race
