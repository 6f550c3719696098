#include "race/Opponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "race/RaceScene.h"

namespace apex::race {

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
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
    // 1. Past the last point: round again until the second crossing, and no
    // move in this frame either way.
    if (st.nextPoint > N) {
        if (st.opponentLap < 3) st.nextPoint = 1;
        return;
    }
    levels::TrackObject* point =
        race.loadedTrack->findObject(levels::TrackLayer::Path, "p" + std::to_string(st.nextPoint));
    if (!point) return;  // the track was checked for every point on create
    plat::DisplayObject& car = *race.opponentCar;
    double v = st.opponentSpeed;
    double theta = car.rotation();
    const double dt = st.frameDelta;
    const double T = st.opponentTopSpeed;

    // 2-3. Bearing of the point.
    double dx = point->display->x() - car.x();
    double dy = point->display->y() - car.y();
    if (dx != 0 || dy != 0) {
        // 4-5. Turn towards it, outside a dead zone of 3 degrees, losing speed.
        double s = std::min(std::fabs(v), 50.0);
        double d = turnTowards(bearing(dx, dy), theta);
        if (std::fabs(d) > 3) {
            double turn = st.opponentSteering * dt * 0.003 * s;
            theta += d > 0 ? turn : -turn;
            v -= dt * v * st.opponentCornerBraking * 0.000005;
        }
    }
    // 6. Wrap, each once.
    if (theta > 360) theta -= 360;
    if (theta < 0) theta += 360;
    // 7. Move with the speed after the turn loss.
    double x = car.x() + std::sin(theta * kDegToRad) * v * dt * 0.005;
    double y = car.y() - std::cos(theta * kDegToRad) * v * dt * 0.005;
    // 8. Accelerate towards top speed.
    if (v < T) v += 0.001 * dt * st.opponentAccel * (T - v) / T;
    // 9. Drag.
    if (v > 5) v -= 0.005 * dt;
    // 10. Off the road.
    if (!st.opponentOnRoad && v > 0.3 * T) v -= 0.1 * dt;
    // The player's obstacle rule, while the opponent's obstacle flag is set.
    if (st.opponentOnObstacle) v = slowedByObstacle(v, dt);
    // 11. Store.
    st.opponentSpeed = v;
    car.setRotation(theta);
    car.setPosition(x, y);
}

}  // namespace apex::race
