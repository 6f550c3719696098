#include "race/Opponent.h"

#include <algorithm>
#include <cmath>

#include "race/Motion.h"
#include "race/RaceScene.h"
#include "race/Tuning.h"

namespace apex::race {

namespace {
double atanDeg(double r) { return std::atan(r) / kDegToRad; }
}  // namespace

double bearing(double dx, double dy) {
    double ax = std::fabs(dx), ay = std::fabs(dy);
    if (dx > 0 && dy < 0) return atanDeg(ax / ay);
    if (dx > 0 && dy > 0) return 90 + atanDeg(ay / ax);
    if (dx < 0 && dy > 0) return 180 + atanDeg(ax / ay);
    if (dx < 0 && dy < 0) return 270 + atanDeg(ay / ax);
    if (dx == 0 && dy < 0) return 0;
    if (dx > 0) return 90;   // dy == 0
    if (dy > 0) return 180;  // dx == 0
    return 270;              // dx < 0, dy == 0 (and the unused 0, 0)
}

double turnTowards(double b, double theta) {
    double d1 = b - theta;
    double d2 = d1 >= 0 ? d1 - 360 : d1 + 360;
    return std::fabs(d1) < std::fabs(d2) ? d1 : d2;
}

void driveOpponent(Race& race) {
    RaceState& st = race.st;
    if (race.phase() != RacePhase::Playing || !race.opponentCar || !race.loadedTrack) return;
    const int N = race.pathPoints;
    // Past the last point: round again until the second crossing, and no
    // move in this frame either way.
    if (st.nextPoint > N) {
        if (st.opponentLap < kFinishedLap) st.nextPoint = 1;
        return;
    }
    levels::TrackObject* point = race.pathPoint(st.nextPoint);
    if (!point) return;  // the track was checked for every point on create
    plat::DisplayObject& car = *race.opponentCar;
    double v = st.opponentSpeed;
    double theta = car.rotation();
    const double dt = st.frameDelta;
    const double T = st.opponentTopSpeed;

    // Where the point lies from the car.
    const double x = car.x(), y = car.y();
    double dx = point->display->x() - x;
    double dy = point->display->y() - y;
    if (dx != 0 || dy != 0) {
        // Turn towards it, outside the dead zone, losing speed.
        double s = std::min(std::fabs(v), kFullSteeringSpeed);
        double d = turnTowards(bearing(dx, dy), theta);
        if (std::fabs(d) > kOpponentDeadZoneDeg) {
            double turn = st.opponentSteering * dt * kTurnDegPerMs * s;
            theta += d > 0 ? turn : -turn;
            v -= dt * v * st.opponentCornerBraking * kCornerLossPerMs;
        }
    }
    // Wrap, and move with the speed after the turn loss.
    Pose pose = wrapAndMove(x, y, theta, v, dt);
    // Accelerate towards top speed.
    if (v < T) v += kSecondsPerMs * dt * st.opponentAccel * (T - v) / T;
    // Rolling drag.
    if (v > kDragAboveSpeed) v -= kOpponentDragPerMs * dt;
    // Off the road.
    if (!st.opponentOnRoad && v > kOffRoadShareOfTop * T) v -= kOpponentOffRoadLossPerMs * dt;
    // The player's obstacle rule, while the opponent's obstacle flag is set.
    if (st.opponentOnObstacle) v = slowedByObstacle(v, dt);
    // The new speed, heading and position.
    st.opponentSpeed = v;
    place(car, pose);
}

}  // namespace apex::race
