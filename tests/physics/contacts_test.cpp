// Contact events: which bodies touch under the race's collision categories,
// when began and ended arrive, and handlers that remove things while the
// events of a step are being delivered.
#include <gtest/gtest.h>

#include <algorithm>

#include <box2d/box2d.h>

#include "physics_world.h"
#include "platform/PhysicsBox2D.h"
#include "support/ParamNames.h"

using namespace physics_test;
using plat::BodyDef;
using plat::FixtureDef;

namespace {

// The bodies of a race, by the categories they use.
BodyDef pathPoint() { return body(filtered(box(256, 256), 16, 2), true, true); }
BodyDef playerCar() { return body(carOutline(), true); }  // the race gives it no filter
BodyDef opponentCar() { return body(filtered(carOutline(), 2, 29), true); }
BodyDef roadPiece() { return body(filtered(box(400, 400), 4, 3), false, true); }

struct FilterCase {
    const char* what;
    BodyDef (*a)();
    BodyDef (*b)();
    bool touch;
};

class Filtering : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filtering, OverlappingBodiesTouchOnlyWhenTheirCategoriesMeetTheOthersMask) {
    const FilterCase& c = GetParam();
    World w;
    w.add("a", 500, 300, c.a());
    w.add("b", 510, 310, c.b());
    w.steps(3);
    Events expected;
    if (c.touch) expected = both("began", "a", "b");
    EXPECT_EQ(w.take(), expected);
}

INSTANTIATE_TEST_SUITE_P(RaceCategories, Filtering,
                         ::testing::Values(FilterCase{"path point and player car never", pathPoint, playerCar, false},
                                           FilterCase{"path point and opponent", pathPoint, opponentCar, true},
                                           FilterCase{"the two cars", playerCar, opponentCar, true},
                                           FilterCase{"road piece and player car", roadPiece, playerCar, true},
                                           FilterCase{"road piece and opponent", roadPiece, opponentCar, true},
                                           FilterCase{"road piece and path point", roadPiece, pathPoint, false}),
                         testing_support::byWhat);

TEST(Contacts, SensorReportsBeganOnceWhileInsideAndEndedOnLeaving) {
    World w;
    auto car = w.add("car", 100, 100, playerCar());
    w.add("road", 600, 100, roadPiece());
    w.steps(2);
    EXPECT_EQ(w.take(), Events{});

    car->setPosition(500, 100);  // moving the object moves its body
    w.steps(1);
    EXPECT_EQ(w.take(), both("began", "car", "road"));

    car->translate(50, 0);  // still inside: nothing new
    w.steps(5);
    EXPECT_EQ(w.take(), Events{});

    car->setPosition(600, 400);
    w.steps(1);
    EXPECT_EQ(w.take(), both("ended", "car", "road"));
}

TEST(Contacts, TurningAnObjectTurnsItsBodyClockwise) {
    // A thin spike pointing right; turned by 90 degrees clockwise on screen
    // (y downward) it points down and reaches the sensor below, not the one above.
    World w;
    auto spike = []() { return body(polygon({{0, -5}, {100, 0}, {0, 5}}), true); };
    auto sensor = []() { return body(filtered(box(20, 20), 4, 3), false, true); };
    w.add("below", 300, 390, sensor());
    w.add("above", 300, 210, sensor());
    auto turned = w.add("turned", 300, 300, spike());
    w.steps(1);
    EXPECT_EQ(w.take(), Events{});
    turned->setRotation(90);
    w.steps(1);
    EXPECT_EQ(w.take(), both("began", "turned", "below"));

    // Turned before its body is made: the same.
    w.add("below2", 800, 390, sensor());
    w.add("above2", 800, 210, sensor());
    w.add("born", 800, 300, spike(), 90);
    w.steps(1);
    EXPECT_EQ(w.take(), both("began", "born", "below2"));
}

TEST(Contacts, HandlerRemovingObjectsDuringDeliverySkipsThemAndGetsTheirEnd) {
    World w;
    auto car = w.add("car", 500, 300, playerCar());
    auto first = w.add("first", 500, 300, roadPiece());
    auto second = w.add("second", 520, 300, roadPiece());
    // The car's handler removes whichever piece it meets first, and that
    // piece's handler removes the car's body on the same event: both from
    // inside the delivery of one step.
    bool removed = false;
    std::string gone;
    car->addCollisionListener([&](const plat::CollisionEvent& e) {
        if (removed || e.phase != plat::ContactPhase::Began) return;
        removed = true;
        gone = e.other->name;
        e.other->destroy();
    });
    w.steps(1);
    auto events = w.take();
    // The removed piece heard nothing after its removal, the car got its end
    // in the same delivery, and the other piece's contact was untouched.
    std::string other = gone == "first" ? "second" : "first";
    EXPECT_EQ(std::count(events.begin(), events.end(), "began " + gone + ">car"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ended car>" + gone), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "began car>" + other), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "began " + other + ">car"), 1);
    EXPECT_EQ(w.physics.bodyCount(), 2u);

    // Removing the car's own body from its handler is just as safe.
    car->addCollisionListener([&](const plat::CollisionEvent& e) {
        if (e.phase == plat::ContactPhase::Began) w.physics.removeBody(*car);
    });
    car->setPosition(900, 300);
    w.steps(1);
    car->setPosition(500, 300);
    w.steps(1);
    EXPECT_FALSE(car->hasBody());
    EXPECT_EQ(w.physics.bodyCount(), 1u);
    w.steps(2);
}

TEST(Contacts, RemovingABodyThatTouchesDeliversEndedToBothSides) {
    World w;
    auto car = w.add("car", 500, 300, playerCar());
    auto blockade = w.add("blockade", 500, 300, body(filtered(box(300, 40), 8, 3), false));
    w.steps(1);
    EXPECT_EQ(w.take(), both("began", "car", "blockade"));

    w.physics.removeBody(*blockade);  // between steps, as the race's timer does
    EXPECT_FALSE(blockade->hasBody());
    w.steps(1);
    EXPECT_EQ(w.take(), both("ended", "car", "blockade"));

    // The same for a whole object removed while touching: only the live side hears it.
    auto road = w.add("road", 500, 300, roadPiece());
    w.steps(1);
    w.take();
    road->destroy();
    road.reset();  // gone entirely before the step: nothing is delivered about it
    car->destroy();
    w.steps(1);
    EXPECT_EQ(w.take(), Events{});
    EXPECT_EQ(w.physics.bodyCount(), 0u);
}

TEST(Contacts, RemovingTwiceIsHarmless) {
    World w;
    auto a = w.add("a", 100, 100, playerCar());
    auto b = w.add("b", 300, 100, playerCar());
    EXPECT_EQ(w.physics.bodyCount(), 2u);
    w.physics.removeBody(*a);
    w.physics.removeBody(*a);
    EXPECT_EQ(w.physics.bodyCount(), 1u);
    a->destroy();
    a->destroy();
    b->destroy();
    b->destroy();
    w.physics.removeBody(*b);
    EXPECT_EQ(w.physics.bodyCount(), 0u);
    w.steps(1);
}

TEST(Contacts, MovedSleepingBodyStillReportsContacts) {
    World w;
    auto car = w.add("car", 100, 100, opponentCar());
    w.add("point", 800, 100, pathPoint());
    w.add("wall", 100, 600, body(filtered(box(200, 40), 8, 3), false));
    w.steps(120);  // two seconds at rest: Box2D puts both dynamic bodies to sleep
    ASSERT_FALSE(car->body()->body->IsAwake());
    EXPECT_EQ(w.take(), Events{});

    car->setPosition(790, 110);
    w.steps(1);
    EXPECT_EQ(w.take(), both("began", "car", "point"));
    w.steps(120);
    car->setPosition(100, 590);
    w.steps(1);
    EXPECT_EQ(w.take(), both("ended", "car", "point") + both("began", "car", "wall"));
}

}  // namespace
