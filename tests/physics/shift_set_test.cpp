// A shift set moves all its members by one shift at the cost of one: every
// member must come out exactly as if it had been translated on its own, its
// place to the last bit, its body and every contact with it. One scripted
// drive runs both ways, with members moved on their own before and after the
// set's shift, moved twice, taken away, joining late, leaving, and losing or
// gaining a body in the middle of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "physics_world.h"

using namespace physics_test;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Drive {
    World w;
    const bool bySet;
    std::unique_ptr<plat::ShiftSet> set;
    std::vector<plat::Obj> members;  // in the order a translate loop would take them
    std::vector<plat::Obj> all;      // every object, for the comparison
    plat::Obj player, opponent, crate, gate, late, leaver;
    std::vector<std::string> events;  // in delivery order, frame by frame

    explicit Drive(bool useSet) : bySet(useSet) {
        if (bySet) set = std::make_unique<plat::ShiftSet>(w.display);
        auto onTrack = [&](const std::string& name, double x, double y, const plat::BodyDef& def) {
            auto o = w.add(name, x, y, def);
            join(o);
            return o;
        };
        int n = 0;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                onTrack("road" + std::to_string(n++), 100 + 380.0 * i, -300 + 380.0 * j,
                        body(filtered(box(400, 400), 4, 3), false, true));
        for (int i = 0; i < 16; ++i)
            onTrack("cone" + std::to_string(i), 40 + 113.0 * i, 360 + 250 * std::sin(i * 1.7),
                    body(filtered(box(60, 60), 8, 3), false, i % 3 == 0));
        crate = onTrack("crate", 900, 360, body(filtered(box(50, 50), 8, 3), true));
        opponent = onTrack("opponent", 200, 150, body(filtered(carOutline(), 2, 29), true));
        gate = onTrack("gate", 700, 420, body(box(200, 20), false, true));
        leaver = onTrack("leaver", 760, 300, body(box(80, 80), false, true));
        // A picture without a body goes along too.
        auto sign = w.display.makeRect(500, 200, 10, 10);
        sign->name = "sign";
        join(sign);
        player = w.add("player", 640, 360, body(carOutline(), true));
        all.push_back(player);
    }

    void join(const plat::Obj& o) {
        members.push_back(o);
        all.push_back(o);
        if (set) set->add(*o);
    }
    void leave(const plat::Obj& o) {
        std::erase(members, o);
        if (set) set->remove(*o);
    }
    void shift(double dx, double dy) {
        if (set)
            set->translate(dx, dy);
        else
            for (auto& o : members)
                if (!o->isRemoved()) o->translate(dx, dy);
    }

    void frame(int i) {
        double t = i * 0.012;
        double dx = -7 * std::cos(t), dy = -7 * std::sin(t) + 1.5;
        // Moved on its own before the camera, as the opponent drives.
        opponent->setRotation(80 + 10 * std::sin(t));
        opponent->setPosition(opponent->x() + 3.1, opponent->y() + 0.4 + 2 * std::cos(t * 3));
        player->setRotation(90 + t * 180 / 3.14159265358979);
        player->translate(dx, dy);
        if (i % 70 == 3) members[5]->translate(dx, dy);  // on its own first, by the same shift
        if (i % 70 == 40) members[8]->translate(2, -1);
        shift(dx, dy);
        player->setPosition(640, 360);
        if (i % 50 == 7) gate->setRotation(i % 100 == 7 ? 90 : 0);  // after the shift
        if (i % 90 == 11) crate->translate(0, 15);
        if (i == 120) shift(0.5, -0.25);  // twice in one frame
        if (i == 200) w.physics.removeBody(*gate);
        if (i == 260) {
            plat::BodyDef def = body(box(200, 20), false, true);
            std::string why;
            EXPECT_TRUE(w.physics.addBody(*gate, def, why)) << why;  // after this frame's shift
        }
        if (i == 300) {
            late = w.add("late", 640, 360, body(filtered(box(100, 100), 4, 3), false, true));
            join(late);
        }
        if (i == 340) leave(leaver);  // left behind from here on
        if (i == 400) members[3]->destroy();
        w.physics.step();
        for (auto& e : w.events) events.push_back(std::to_string(i) + " " + e);
        w.events.clear();
    }
};

TEST(ShiftSet, MovesEveryMemberAndBodyAsTranslatingEachWould) {
    Drive plain(false), together(true);
    for (int i = 0; i < 600; ++i) {
        plain.frame(i);
        together.frame(i);
    }
    EXPECT_GT(plain.events.size(), 100u);
    EXPECT_EQ(together.events, plain.events);
    ASSERT_EQ(together.all.size(), plain.all.size());
    for (std::size_t k = 0; k < plain.all.size(); ++k) {
        const auto &a = *plain.all[k], &b = *together.all[k];
        EXPECT_TRUE(sameBits(b.x(), a.x()) && sameBits(b.y(), a.y()) && sameBits(b.rotation(), a.rotation()))
            << a.name << " at " << b.x() << "," << b.y() << " against " << a.x() << "," << a.y();
    }
    EXPECT_LE(together.w.physics.transformsApplied(), plain.w.physics.transformsApplied());
}

// Places taken late are exact too: after leaving the set, after the set is
// gone, after the object is taken off the display.
TEST(ShiftSet, MembersTakeEveryShiftOfTheirTimeInTheSet) {
    World w;
    auto alone = w.display.makeRect(0.1, 0.7, 10, 10);
    auto a = w.display.makeRect(0.1, 0.7, 10, 10), b = w.display.makeRect(0.1, 0.7, 10, 10),
         c = w.display.makeRect(0.1, 0.7, 10, 10);
    auto set = std::make_unique<plat::ShiftSet>(w.display);
    for (auto& o : {a, b, c}) set->add(*o);
    for (int i = 0; i < 1000; ++i) {
        const double dx = 0.1 * std::sin(i), dy = -0.3 + 1e-7 * i;
        alone->translate(dx, dy);
        set->translate(dx, dy);
        if (i == 400) set->remove(*a);  // takes nothing more, when read
        if (i == 700) b->destroy();
    }
    set.reset();
    EXPECT_TRUE(sameBits(c->x(), alone->x()) && sameBits(c->y(), alone->y()));
    EXPECT_FALSE(sameBits(a->x(), alone->x()));
    EXPECT_FALSE(sameBits(b->x(), alone->x()));
    // Moved on its own, a member stays exactly where it is put.
    auto d = w.display.makeRect(5, 5, 10, 10);
    plat::ShiftSet other(w.display);
    other.add(*d);
    other.translate(1, 1);
    d->setX(100);
    other.translate(1, 1);
    EXPECT_EQ(d->x(), 101);
    EXPECT_EQ(d->y(), 7);
}

}  // namespace
