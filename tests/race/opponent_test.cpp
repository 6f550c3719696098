// The opponent: the bearing of its next point, the turn the short way round,
// the dead zone, the order of its speed changes, and its round of points.
#include <cmath>

#include "race/Contacts.h"
#include "race/Opponent.h"
#include "race_game.h"

using namespace race_test;
using apex::race::bearing;
using apex::race::turnTowards;

TEST(RaceOpponent, BearingTable) {
    struct Case {
        double dx, dy, b;
    } cases[] = {
        {1, -1, 45},
        {1, 1, 135},
        {-1, 1, 225},
        {-1, -1, 315},  // the four quadrants
        {0, -5, 0},
        {5, 0, 90},
        {0, 5, 180},
        {-5, 0, 270},  // the four axes
        {1, -std::sqrt(3.0), 30},
        {std::sqrt(3.0), 1, 120},  // within a quadrant
        {-1, std::sqrt(3.0), 210},
        {-std::sqrt(3.0), -1, 300},
    };
    for (auto c : cases) EXPECT_NEAR(bearing(c.dx, c.dy), c.b, 1e-9) << c.dx << ", " << c.dy;
}

TEST(RaceOpponent, TurnTheShortWayAndTheTieAt180) {
    struct Case {
        double b, theta, d;
    } cases[] = {
        {90, 0, 90},     {350, 10, -20}, {10, 350, 20}, {0, 0, 0}, {180, 0, -180},  // d1 = 180 ties with d2 = -180: d2
        {0, 180, 180},                                                              // d1 = -180 ties with d2 = 180: d2
        {270, 90, -180}, {181, 0, -179}, {179, 0, 179},
    };
    for (auto c : cases) EXPECT_DOUBLE_EQ(turnTowards(c.b, c.theta), c.d) << c.b << " from " << c.theta;
}

namespace {
// Puts the opponent's next point at (dx, dy) from the opponent.
void pointAt(Race& r, double dx, double dy) {
    auto* p = r.loadedTrack->findObject("path", "p" + std::to_string(r.st.nextPoint));
    p->display->setPosition(r.opponentCar->x() + dx, r.opponentCar->y() + dy);
}
}  // namespace

TEST(RaceOpponent, TurnLossMoveAccelerateDragOffRoad) {
    // Race 1: accel 100, corner braking 85, top speed 110, steering 1.3.
    struct Case {
        const char* name;
        double dx, dy, v, heading;
        bool onRoad;
        double dt;
        double expectHeading, expectV, moveX, moveY;
    } cases[] = {
        // Within the dead zone: no turn, no loss; moved at 100, then accelerate and drag.
        {"straight ahead within 3 degrees", 500 * std::tan(2.9 * M_PI / 180), -500, 100, 0, true, 100, 0,
         100 + 10 * 10.0 / 110 - 0.5, 0, -50},
        // Behind: the tie turns by way of d2, anticlockwise, losing 85 × 0.005 per second.
        {"point right behind", 0, 500, 100, 0, true, 100, 340.5, 95.75 + 10 * (110 - 95.75) / 110 - 0.5,
         std::sin(340.5 * M_PI / 180) * 95.75 * 0.5, -std::cos(340.5 * M_PI / 180) * 95.75 * 0.5},
        {"slow turn below 50", 500, 0, 20, 0, true, 100, 7.8, 20 - 20 * 85 * 0.0005 + 10 * (110 - 19.15) / 110 - 0.5,
         std::sin(7.8 * M_PI / 180) * 19.15 * 0.5, -std::cos(7.8 * M_PI / 180) * 19.15 * 0.5},
        {"off the road", 0, -500, 100, 0, false, 100, 0, 100 + 10 * 10.0 / 110 - 0.5 - 10, 0, -50},
        {"off the road below 30 %", 0, -500, 20, 0, false, 100, 0, 20 + 10 * 90.0 / 110 - 0.5, 0, -10},
        {"from a standstill", 0, -500, 0, 0, true, 100, 0, 9.5, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        RaceGame rg;
        rg.select(1, 1, 1);
        rg.enterAndStart();
        Race& r = rg.race();
        r.opponentCar->setRotation(c.heading);
        pointAt(r, c.dx, c.dy);
        r.st.opponentSpeed = c.v;
        r.st.opponentOnRoad = c.onRoad;
        r.st.frameDelta = c.dt;
        double x = r.opponentCar->x(), y = r.opponentCar->y();
        apex::race::driveOpponent(r);
        EXPECT_NEAR(r.opponentCar->rotation(), c.expectHeading, 1e-9);
        EXPECT_NEAR(r.st.opponentSpeed, c.expectV, 1e-9);
        EXPECT_NEAR(r.opponentCar->x() - x, c.moveX, 1e-9);
        EXPECT_NEAR(r.opponentCar->y() - y, c.moveY, 1e-9);
    }
}

TEST(RaceOpponent, ItsRoundOfPoints) {
    RaceGame rg;
    rg.enterAndStart();
    Race& r = rg.race();
    RaceState& s = r.st;
    const int N = r.pathPoints;
    auto point = [&](int n) { return rg.object("path", "p" + std::to_string(n)); };
    // Only the point it heads for counts.
    apex::race::onOpponentContact(r, plat::ContactPhase::Began, point(3));
    EXPECT_EQ(s.nextPoint, 1);
    apex::race::onOpponentContact(r, plat::ContactPhase::Began, point(1));
    EXPECT_EQ(s.nextPoint, 2);
    // Past the last point: a frame without a move, then "p1" again while laps remain.
    struct Case {
        int lap;
        int nextAfter;
    } cases[] = {{1, 1}, {2, 1}, {3, N + 1}};
    for (auto c : cases) {
        s.nextPoint = N + 1;
        s.opponentLap = c.lap;
        s.opponentSpeed = 100;
        s.frameDelta = 100;
        double x = r.opponentCar->x(), y = r.opponentCar->y();
        apex::race::driveOpponent(r);
        EXPECT_EQ(s.nextPoint, c.nextAfter) << "lap " << c.lap;
        EXPECT_EQ(r.opponentCar->x(), x);
        EXPECT_EQ(r.opponentCar->y(), y);
        EXPECT_EQ(s.opponentSpeed, 100);
    }
}

TEST(RaceOpponent, DrivesItsRoundOnTheFixtureTrack) {
    RaceGame rg;
    rg.select(1, 1, 1);
    rg.enterAndStart();
    // 25 s of racing: the opponent touches its points in order and comes round.
    int seen = 1, wraps = 0;
    for (int i = 0; i < 1500; ++i) {
        rg.step(1000.0 / 60);
        int n = rg.st().nextPoint;
        if (n < seen) ++wraps;
        seen = n;
    }
    EXPECT_GE(wraps + rg.st().opponentLap - 1, 1) << "opponent stopped at point " << seen;
    EXPECT_GT(rg.st().opponentSpeed, 50);
}
