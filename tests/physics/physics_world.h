// A display and a physics world without the rest of the engine, with helpers
// that make bodies and write down every contact event delivered.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/CarOutlines.h"
#include "platform/Display.h"
#include "platform/Physics.h"

namespace physics_test {

inline plat::FixtureDef box(double w, double h) {
    plat::FixtureDef f;
    f.shape = plat::FixtureDef::Shape::Box;
    f.boxWidth = w;
    f.boxHeight = h;
    return f;
}

inline plat::FixtureDef polygon(std::vector<std::pair<double, double>> points) {
    plat::FixtureDef f;
    f.shape = plat::FixtureDef::Shape::Polygon;
    f.points = std::move(points);
    return f;
}

inline plat::FixtureDef filtered(plat::FixtureDef f, std::uint16_t category, std::uint16_t mask) {
    f.filtered = true;
    f.categoryBits = category;
    f.maskBits = mask;
    return f;
}

// The opponent's outline from the track catalogue: its centre of mass lies
// off the object's centre.
inline plat::FixtureDef carOutline() {
    std::vector<std::pair<double, double>> points;
    for (const auto& p : levels::kOpponentCarOutline) points.emplace_back(p[0], p[1]);
    return polygon(std::move(points));
}

inline plat::BodyDef body(plat::FixtureDef f, bool dynamic, bool sensor = false) {
    plat::BodyDef d;
    d.dynamic = dynamic;
    d.sensor = sensor;
    d.fixtures.push_back(std::move(f));
    return d;
}

struct World {
    plat::Physics physics;
    plat::Display display{1280, 720, 1280, 720};
    std::vector<std::string> events;  // "began car>point", self before other

    World() {
        display.setPhysics(&physics);
        physics.setGravity(0, 0);
    }
    ~World() { display.root().destroy(); }

    // A named rectangle with a body of `def`, writing down its contact events.
    plat::Obj add(const std::string& name, double x, double y, const plat::BodyDef& def, double rotation = 0) {
        auto o = display.makeRect(x, y, 10, 10);
        o->name = name;
        o->setRotation(rotation);
        std::string error;
        EXPECT_TRUE(physics.addBody(*o, def, error)) << name << ": " << error;
        listen(o);
        return o;
    }
    void listen(const plat::Obj& o) {
        o->addCollisionListener([this](const plat::CollisionEvent& e) {
            events.push_back(std::string(plat::contactPhaseName(e.phase)) + " " + e.self->name + ">" + e.other->name);
        });
    }
    // The events so far, sorted: within one step their order is Box2D's own.
    std::vector<std::string> take() {
        auto out = std::move(events);
        events.clear();
        std::sort(out.begin(), out.end());
        return out;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) physics.step();
    }
};

using Events = std::vector<std::string>;

// One contact as both sides hear it, sorted like World::take; several joined.
inline Events both(const std::string& phase, const std::string& a, const std::string& b) {
    Events e{phase + " " + a + ">" + b, phase + " " + b + ">" + a};
    std::sort(e.begin(), e.end());
    return e;
}
inline Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

}  // namespace physics_test
