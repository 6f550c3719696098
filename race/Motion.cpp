#include "race/Motion.h"

#include <cmath>

#include "race/Tuning.h"

namespace apex::race {

Pose wrapAndMove(const plat::DisplayObject& car, double heading, double v, double dt) {
    if (heading > 360) heading -= 360;
    if (heading < 0) heading += 360;
    Pose p;
    p.heading = heading;
    p.x = car.x() + std::sin(heading * kDegToRad) * v * dt * kPixelsPerMsPerSpeed;
    p.y = car.y() - std::cos(heading * kDegToRad) * v * dt * kPixelsPerMsPerSpeed;
    return p;
}

void place(plat::DisplayObject& car, const Pose& pose) {
    car.setRotation(pose.heading);
    car.setPosition(pose.x, pose.y);
}

}  // namespace apex::race
