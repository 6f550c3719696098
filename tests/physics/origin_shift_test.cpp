// The camera moves the whole track under the player's car every frame. With
// the shared shift taken into the world origin, contacts must come out as if
// every body had been moved on its own; this runs one scripted drive both
// ways and compares what each world reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "physics_world.h"

using namespace physics_test;

namespace {

struct Drive {
    World w;
    std::vector<plat::Obj> track;  // everything the camera moves
    plat::Obj player, opponent, crate;
    std::map<int, Events> byFrame;  // each frame's events, sorted
    double camX = 0, camY = 0;      // where the track's origin is on screen

    explicit Drive(bool shift) {
        w.physics.setOriginShift(shift);
        auto onTrack = [&](const std::string& name, double x, double y, const plat::BodyDef& def) {
            track.push_back(w.add(name, x, y, def));
            return track.back();
        };
        int n = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                onTrack("road" + std::to_string(n++), 100 + 380.0 * i, -300 + 380.0 * j,
                        body(filtered(box(400, 400), 4, 3), false, true));
        for (int i = 0; i < 20; ++i)
            onTrack("cone" + std::to_string(i), 40 + 113.0 * i, 360 + 250 * std::sin(i * 1.7),
                    body(filtered(box(60, 60), 8, 3), false, i % 3 == 0));
        for (int i = 0; i < 12; ++i)
            onTrack("p" + std::to_string(i + 1), 200 + 160.0 * i, 150 + 20.0 * i,
                    body(filtered(box(256, 256), 16, 2), true, true));
        crate = onTrack("crate", 900, 360, body(filtered(box(50, 50), 8, 3), true));
        player = w.add("player", 640, 360, body(carOutline(), true));
        opponent = w.add("opponent", 200, 150, body(filtered(carOutline(), 2, 29), true));
        // A body that nothing ever moves: the track slides past it.
        w.add("marker", 300, 500, body(box(120, 120), true, true));
    }

    void frame(int i) {
        // The player drives a wide loop: the track moves the other way.
        double t = i * 0.012;
        double dx = -7 * std::cos(t), dy = -7 * std::sin(t) + 1.5;
        camX += dx;
        camY += dy;
        for (auto& o : track) o->translate(dx, dy);
        player->setPosition(640, 360);
        player->setRotation(90 + t * 180 / 3.14159265358979);
        // The opponent follows its own line along the path points.
        double ox = 200 + 3.1 * i, oy = 150 + 0.4 * i + 60 * std::sin(t * 3);
        opponent->setPosition(camX + ox, camY + oy);
        opponent->setRotation(80 + 10 * std::sin(t));
        if (i == 300) {
            // A piece added mid-drive lands where it is asked to, under the car.
            track.push_back(w.add("late", 640, 360, body(filtered(box(100, 100), 4, 3), false, true)));
        }
        w.physics.step();
        auto events = w.take();
        if (!events.empty()) byFrame[i] = events;
    }
};

TEST(OriginShift, ScriptedDriveReportsTheSameContactsAsMovingEveryBody) {
    Drive plain(false), shifted(true);
    for (int i = 0; i < 700; ++i) {
        plain.frame(i);
        shifted.frame(i);
    }
    // The drive meets road, cones, path points, the crate and the marker.
    int began = 0;
    std::set<std::string> met;
    for (auto& [frame, events] : plain.byFrame)
        for (auto& e : events)
            if (e.rfind("began ", 0) == 0) {
                ++began;
                met.insert(e.substr(6, e.find('>') - 6));
            }
    EXPECT_GT(began, 100);
    for (const char* who : {"player", "opponent", "crate", "marker", "late", "p1", "p12", "cone0"})
        EXPECT_TRUE(met.count(who)) << who << " took part in no contact";

    EXPECT_EQ(shifted.byFrame, plain.byFrame);

    // The origin took the camera's moves, so few bodies were re-transformed.
    EXPECT_NEAR(shifted.w.physics.originX(), shifted.camX, 1e-6);
    EXPECT_NEAR(shifted.w.physics.originY(), shifted.camY, 1e-6);
    EXPECT_LT(shifted.w.physics.transformsApplied(), 700 * 4);
    EXPECT_GT(plain.w.physics.transformsApplied(), 700 * 60);

    // Where the solver left the pushed crate agrees too.
    EXPECT_NEAR(shifted.crate->x(), plain.crate->x(), 0.05);
    EXPECT_NEAR(shifted.crate->y(), plain.crate->y(), 0.05);
}

TEST(OriginShift, BodiesThatStayPutWhileTheRestShiftsDoNotMove) {
    World w;
    std::vector<plat::Obj> track;
    track.reserve(10);
    for (int i = 0; i < 10; ++i)
        track.push_back(w.add("t" + std::to_string(i), 100.0 * i, 0, body(box(10, 10), false)));
    auto still = w.add("still", 500, 300, body(box(40, 40), false, true));
    auto probe = w.add("probe", 500, 300 + 200, body(box(40, 40), true));
    for (int f = 0; f < 50; ++f) {
        for (auto& o : track) o->translate(3, -2);
        w.physics.step();
    }
    EXPECT_NE(w.physics.originX(), 0);
    EXPECT_EQ(w.take(), Events{});
    // The unmoved sensor is where its object says, to the unit.
    probe->setPosition(500, 300 + 39);
    w.physics.step();
    EXPECT_EQ(w.take(), both("began", "still", "probe"));
    probe->setPosition(500, 300 + 41);
    w.physics.step();
    EXPECT_EQ(w.take(), both("ended", "still", "probe"));

    // So is a body made now, with the origin away from where it started.
    w.add("newcomer", 900, 300, body(box(40, 40), false, true));
    probe->setPosition(900, 300 + 39);
    w.physics.step();
    EXPECT_EQ(w.take(), both("began", "newcomer", "probe"));
}

// A body the camera moved along with the rest and something then moved again
// in the same frame is no longer carried by the shift: it must stand where
// its object ends up.
TEST(OriginShift, BodyMovedAgainAfterTheSharedShiftFollowsItsObject) {
    struct Case {
        const char* name;
        void (*moveAgain)(plat::DisplayObject&);
        double probeDy;  // from the gate's final place: inside only if the second move counted
    };
    const Case cases[] = {
        {"translated twice", [](plat::DisplayObject& o) { o.translate(0, 100); }, 0},
        {"placed", [](plat::DisplayObject& o) { o.setPosition(o.x(), o.y() + 100); }, 0},
        {"turned", [](plat::DisplayObject& o) { o.setRotation(90); }, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<plat::Obj> track;
        track.reserve(11);
        for (int i = 0; i < 10; ++i)
            track.push_back(w.add("t" + std::to_string(i), 100.0 * i, 0, body(box(10, 10), false)));
        auto gate = w.add("gate", 500, 300, body(box(200, 20), false, true));
        track.push_back(gate);
        auto probe = w.add("probe", 2000, 2000, body(box(4, 4), true));
        for (int f = 0; f < 5; ++f) {
            for (auto& o : track) o->translate(3, -2);
            if (f == 4) c.moveAgain(*gate);
            w.physics.step();
        }
        EXPECT_NE(w.physics.originX(), 0);  // the others were carried
        w.take();
        probe->setPosition(gate->x(), gate->y() + c.probeDy);
        w.physics.step();
        EXPECT_EQ(w.take(), both("began", "gate", "probe"));
    }
}

}  // namespace
