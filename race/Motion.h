// Motion along a heading, the same for both cars: one signed speed along the
// heading, which is in degrees clockwise from straight up (the car pictures
// face up at 0). Each car's own rule decides the turn and the speed.
#pragma once

#include <numbers>

#include "platform/Display.h"

namespace apex::race {

inline constexpr double kDegToRad = std::numbers::pi / 180.0;

struct Pose {
    double x = 0, y = 0, heading = 0;
};

// One frame's wrap and move: the heading back into range (above 360 down by
// 360, then below 0 up by 360, each once), then the car's position (x, y)
// carried along that heading at speed `v` for `dt` ms. The car itself is not
// moved yet; its rule has read where it is once for the whole frame.
Pose wrapAndMove(double x, double y, double heading, double v, double dt);

// The car at its new heading and position. A heading that is the car's own
// to the bit is left alone: the move marks the body for the physics anyway.
void place(plat::DisplayObject& car, const Pose& pose);

}  // namespace apex::race
