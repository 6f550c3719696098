// Bodies: which outlines are accepted, what a definition turns into, and how
// the solver's moves come back to the display objects.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "physics_world.h"
#include "platform/PhysicsBox2D.h"
#include "support/ParamNames.h"

using namespace physics_test;
using plat::BodyDef;
using plat::FixtureDef;
using plat::Physics;

namespace {

struct OutlineCase {
    const char* what;
    FixtureDef fixture;
    bool accepted;
};

FixtureDef circle(double r) {
    FixtureDef f;
    f.shape = FixtureDef::Shape::Circle;
    f.radius = r;
    return f;
}

class Outlines : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Outlines, AreCheckedBeforeAnyBodyIsMade) {
    const OutlineCase& c = GetParam();
    std::string why;
    EXPECT_EQ(Physics::checkFixture(c.fixture, why), c.accepted) << why;
    if (!c.accepted) {
        EXPECT_FALSE(why.empty());
    }

    // A refused outline leaves the object as it was, with the body it had.
    World w;
    auto o = w.display.makeRect(100, 100, 10, 10);
    std::string error;
    ASSERT_TRUE(w.physics.addBody(*o, body(box(10, 10), true), error)) << error;
    BodyDef def = body(box(20, 20), false);
    def.fixtures.push_back(c.fixture);
    EXPECT_EQ(w.physics.addBody(*o, def, error), c.accepted);
    EXPECT_EQ(w.physics.bodyCount(), 1u);
    ASSERT_TRUE(o->hasBody());
    EXPECT_EQ(o->body()->body->GetType(), c.accepted ? b2_staticBody : b2_dynamicBody);
    if (!c.accepted) {
        EXPECT_NE(error.find("shape 2"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Outlines,
    ::testing::Values(
        OutlineCase{"car outline clockwise on screen", carOutline(), true},
        OutlineCase{"triangle the other way round", polygon({{0, 0}, {0, 30}, {30, 0}}), true},
        OutlineCase{"eight points",
                    polygon({{0, -40}, {28, -28}, {40, 0}, {28, 28}, {0, 40}, {-28, 28}, {-40, 0}, {-28, -28}}), true},
        OutlineCase{
            "nine points",
            polygon({{0, -40}, {20, -35}, {35, -20}, {40, 0}, {28, 28}, {0, 40}, {-28, 28}, {-40, 0}, {-28, -28}}),
            false},
        OutlineCase{"two points", polygon({{0, 0}, {10, 10}}), false},
        OutlineCase{"dented", polygon({{-20, -20}, {20, -20}, {5, 0}, {20, 20}, {-20, 20}}), false},
        OutlineCase{"three points in a line", polygon({{-20, 0}, {0, 0}, {20, 0}}), false},
        OutlineCase{"point between two corners", polygon({{-20, -20}, {0, -20}, {20, -20}, {20, 20}, {-20, 20}}),
                    false},
        OutlineCase{"star winding twice", polygon({{0, -40}, {24, 32}, {-38, -12}, {38, -12}, {-24, 32}}), false},
        OutlineCase{"repeated point", polygon({{0, 0}, {30, 0}, {30, 0}, {0, 30}}), false},
        OutlineCase{"box", box(64, 128), true}, OutlineCase{"flat box", box(64, 0), false},
        OutlineCase{"circle", circle(10), true}, OutlineCase{"negative circle", circle(-3), false}),
    testing_support::byWhat);

TEST(Bodies, RefusedDefinitionsAddNothing) {
    World w;
    auto o = w.display.makeRect(0, 0, 10, 10);
    std::string error;
    EXPECT_FALSE(w.physics.addBody(*o, BodyDef{}, error));  // no shapes
    EXPECT_FALSE(error.empty());
    o->destroy();
    error.clear();
    EXPECT_FALSE(w.physics.addBody(*o, body(box(10, 10), true), error));  // nobody would remove it
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(o->hasBody());
    EXPECT_EQ(w.physics.bodyCount(), 0u);
}

TEST(Bodies, FlagsApplyToTheWholeBodyAndUnfilteredMeansTheDefaultFilter) {
    World w;
    auto o = w.display.makeRect(0, 0, 10, 10);
    BodyDef def;
    def.dynamic = true;
    def.fixtures = {filtered(box(10, 10), 16, 2), box(20, 5)};
    def.sensor = true;
    def.fixedRotation = true;
    def.sleepingAllowed = false;
    def.bullet = true;
    std::string error;
    ASSERT_TRUE(w.physics.addBody(*o, def, error)) << error;
    b2Body* b = o->body()->body;
    int fixtures = 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        ++fixtures;
        EXPECT_TRUE(f->IsSensor());
    }
    EXPECT_EQ(fixtures, 2);
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_FALSE(b->IsSleepingAllowed());
    EXPECT_TRUE(b->IsBullet());
    // Fixtures are listed newest first: the unfiltered one leads.
    const b2Filter& plain = b->GetFixtureList()->GetFilterData();
    EXPECT_EQ(plain.categoryBits, 1);
    EXPECT_EQ(plain.maskBits, 0xFFFF);
    EXPECT_EQ(plain.groupIndex, 0);
    const b2Filter& set = b->GetFixtureList()->GetNext()->GetFilterData();
    EXPECT_EQ(set.categoryBits, 16);
    EXPECT_EQ(set.maskBits, 2);
}

TEST(Bodies, SolidStaticWallPushesAnOverlappingCarOut) {
    World w;
    auto wall = w.add("wall", 500, 300, body(box(400, 40), false));
    auto car = w.add("car", 500, 330, body(box(40, 40), true));
    w.steps(30);
    EXPECT_EQ(wall->x(), 500);
    EXPECT_EQ(wall->y(), 300);
    EXPECT_GT(car->y(), 335);  // down, away from the wall, at least out of most of the overlap
    EXPECT_NEAR(car->x(), 500, 0.5);
}

TEST(Bodies, UntouchedDynamicBodyKeepsItsObjectsExactPose) {
    // The car outline's centre of mass is off the object's centre; recomputing
    // the body's origin from it every step must not creep into the object.
    World w;
    BodyDef def = body(carOutline(), true);
    def.sleepingAllowed = false;  // stays awake: the solver visits it every step
    auto car = w.add("car", 1234.5678, 876.54321, def);
    car->setRotation(33.3);
    w.steps(300);
    EXPECT_EQ(car->x(), 1234.5678);
    EXPECT_EQ(car->y(), 876.54321);
    EXPECT_EQ(car->rotation(), 33.3);

    double x = car->x(), y = car->y();
    for (int i = 0; i < 300; ++i) {
        car->translate(0.1, -0.1);
        x += 0.1;
        y -= 0.1;
        w.physics.step();
    }
    EXPECT_EQ(car->x(), x);
    EXPECT_EQ(car->y(), y);
}

TEST(Bodies, ObjectOutlivingTheWorldLosesItsBodySafely) {
    auto o = std::make_shared<plat::DisplayObject>(plat::DisplayObject::Kind::Rect);
    {
        Physics physics;
        std::string error;
        ASSERT_TRUE(physics.addBody(*o, body(box(10, 10), true), error)) << error;
        EXPECT_TRUE(o->hasBody());
    }
    EXPECT_FALSE(o->hasBody());
    o->setPosition(5, 5);
    o->destroy();
}

// A move noted by a world that went before it was stepped must not count in
// the next world the object joins.
TEST(Bodies, ObjectMovedInAWorldThatIsGoneStartsCleanInTheNext) {
    World w;
    auto gate = w.display.makeRect(0, 0, 10, 10);
    gate->name = "gate";
    std::string error;
    {
        Physics gone;
        ASSERT_TRUE(gone.addBody(*gate, body(box(40, 40), false, true), error)) << error;
        gate->translate(3, 0);
    }
    ASSERT_TRUE(w.physics.addBody(*gate, body(box(40, 40), false, true), error)) << error;
    w.listen(gate);
    auto probe = w.add("probe", 300, 0, body(box(4, 4), true));
    gate->translate(297, 0);  // onto the probe
    w.physics.step();
    EXPECT_EQ(w.take(), both("began", "gate", "probe"));
}

// The road map of the autopilot: shapes copied from bodies and placed where
// the caller says, not where the objects stand, and kept when the bodies go.
TEST(PlacedShapes, StandWhereTheyArePutAndOutliveTheirBodies) {
    World w;
    auto plank = w.add("plank", 100, 100, body(box(40, 20), false));
    auto ball = w.add("ball", 0, 0, body(circle(10), true));
    auto bare = w.display.makeRect(0, 0, 50, 50);
    plat::PlacedShapes shapes;
    shapes.add(*plank, 500, 300, 90);  // turned a quarter: 20 wide, 40 high
    shapes.add(*bare, 0, 0, 0);        // no body, no shapes
    shapes.add(*ball, -200, 0, 0);
    ASSERT_EQ(shapes.size(), 2u);
    plank->destroy();
    ball->setPosition(900, 900);

    struct Probe {
        double x, y;
        bool inside;
    };
    for (const Probe& p : {Probe{500, 318, true}, Probe{508, 300, true}, Probe{513, 300, false}, Probe{500, 323, false},
                           Probe{100, 100, false}, Probe{-200, 9, true}, Probe{-209, 0, true}, Probe{-200, 11, false},
                           Probe{900, 900, false}}) {
        bool inside = false;
        for (std::size_t i = 0; i < shapes.size(); ++i) inside = inside || shapes.contains(i, p.x, p.y);
        EXPECT_EQ(inside, p.inside) << p.x << "," << p.y;
    }
    // Boxes hold their shape with a skin of under a unit.
    const plat::PlacedShapes::Box b = shapes.bounds(0), all = shapes.bounds();
    EXPECT_LE(b.left, 490);
    EXPECT_GT(b.left, 489);
    EXPECT_GE(b.bottom, 320);
    EXPECT_LT(b.bottom, 321);
    EXPECT_LE(all.left, -210);
    EXPECT_GE(all.right, 510);
    EXPECT_LE(all.top, -10);
    EXPECT_GE(all.bottom, 320);
}

}  // namespace
