#include "race/Motion.h"

#include <bit>
#include <cmath>
#include <cstdint>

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

void place(plat::DisplayObject& car, const Pose& pose) {
    if (std::bit_cast<std::uint64_t>(car.rotation()) != std::bit_cast<std::uint64_t>(pose.heading))
        car.setRotation(pose.heading);
    car.setPosition(pose.x, pose.y);
}

}  // namespace apex::race
