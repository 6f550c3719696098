#include "race/Motion.h"

#include <cmath>
#include <cstring>

#include "race/Tuning.h"

namespace apex::race {

Pose wrapAndMove(double x, double y, double heading, double v, double dt) {
    if (heading > 360) heading -= 360;
    if (heading < 0) heading += 360;
    Pose p;
    p.heading = heading;
    p.x = x + std::sin(heading * kDegToRad) * v * dt * kPixelsPerMsPerSpeed;
    p.y = y - std::cos(heading * kDegToRad) * v * dt * kPixelsPerMsPerSpeed;
    return p;
}

namespace {
// The same bits, not merely equal: a heading of -0 after 0 is set all the same.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void place(plat::DisplayObject& car, const Pose& pose) {
    if (!sameBits(car.rotation(), pose.heading)) car.setRotation(pose.heading);
    car.setPosition(pose.x, pose.y);
}

}  // namespace apex::race
