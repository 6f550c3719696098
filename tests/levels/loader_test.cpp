// Loading the fixture circuit: layers, lookups, drawn sizes and bodies from
// the templates, the collision categories the race relies on, the settings,
// and objects that cannot be made.
#include <algorithm>
#include <cmath>

#include "levels/TrackLayers.h"
#include "race/PlayerCar.h"
#include "track_fixture.h"

using namespace levels_test;

namespace {

// Looks for the point among all corners, in whatever order they come, because Box2D may reorder a
// polygon's vertices when it builds the shape. The tolerance allows for its single-precision
// coordinates.
bool hasCorner(const std::vector<std::pair<double, double>>& corners, double x, double y) {
    return std::any_of(corners.begin(), corners.end(),
                       [&](auto& c) { return std::fabs(c.first - x) < 1e-3 && std::fabs(c.second - y) < 1e-3; });
}

TEST_F(TrackTest, LayersComeInTheirOrderByNumberAndByName) {
    auto track = load();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->name(), "circuit");
    ASSERT_EQ(track->layerCount(), 6u);
    using levels::TrackLayer;
    // Each layer is fetched by number and then by its own name, and both must give the same
    // pointer. With the count of six checked above, the table leaves no room for a further layer.
    const std::pair<TrackLayer, const char*> expected[] = {
        {TrackLayer::Relative, "relative"}, {TrackLayer::Road, "road"}, {TrackLayer::Objects, "objects"},
        {TrackLayer::Enemy, "enemy"},       {TrackLayer::Path, "path"}, {TrackLayer::Player, "player"},
    };
    for (auto [which, name] : expected) {
        levels::Layer* l = track->layer(which);
        ASSERT_TRUE(l) << name;
        EXPECT_EQ(l->name, name);
        EXPECT_EQ(track->layer(l->name), l);
        for (auto* o : l->objects) EXPECT_EQ(o->layerName, l->name) << o->name;
    }
    EXPECT_EQ(track->layer("trees"), nullptr);
    // A layer with no objects still exists and can be looked up, so callers get an empty list for
    // it and not null.
    EXPECT_TRUE(track->layer(TrackLayer::Relative)->objects.empty());
    EXPECT_EQ(names(*track->layer("path")), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(names(*track->layer(TrackLayer::Player)), (std::vector<std::string>{"player_coord"}));
}

TEST_F(TrackTest, FindObjectGivesTheFirstOfANameOrNothing) {
    auto track = load();
    ASSERT_TRUE(track);
    auto* first = track->findObject("objects", "img_7");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x(), 2000);  // the second "img_7" stands at 2200
    // The points are in record order, so the last one in the layer must be the very object the
    // lookup by name returns.
    EXPECT_EQ(track->findObject("path", "p4"), track->layer("path")->objects.back());
    EXPECT_EQ(track->findObject("path", "p5"), nullptr);
    EXPECT_EQ(track->findObject("road", "finish"), nullptr);  // another layer's name
    EXPECT_EQ(track->findObject("nowhere", "finish"), nullptr);
    auto* finish = track->findObject("objects", "finish");
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->layerName, "objects");
    EXPECT_EQ(finish->rotation(), 90);
    // The way back from a display object to its track record, which collision handlers use to
    // learn what they hit.
    EXPECT_EQ(levels::TrackObject::of(finish->display.get()), finish);
}

TEST_F(TrackTest, ObjectsAreDrawnInRecordOrderAcrossLayersAndComeToTheFront) {
    // Made before the track is loaded, so it has to come out behind every track object.
    auto before = display().makeRect(0, 0, 10, 10);
    auto track = load();
    ASSERT_TRUE(track);
    std::vector<plat::DisplayObject*> expected{before.get()};
    for (levels::TrackLayer l : levels::kLayers)
        for (auto* o : track->layer(l)->objects) expected.push_back(o->display.get());
    std::vector<plat::DisplayObject*> drawn;
    // Only the objects of interest are kept, in the order the root holds them, so anything else on
    // the root does not disturb the comparison.
    for (auto& c : display().root().children())
        if (std::find(expected.begin(), expected.end(), c.get()) != expected.end()) drawn.push_back(c.get());
    EXPECT_EQ(drawn, expected);

    // Made after the track and so in front of it. Raising the road piece must carry it past this
    // one to the end of the root's children, which is the front.
    auto later = display().makeRect(0, 0, 10, 10);
    auto* road = track->findObject("road", "img_1");
    road->raise();
    EXPECT_EQ(display().root().children().back().get(), road->display.get());
}

TEST_F(TrackTest, ScaledAssetIsDrawnAndShapedByItsScales) {
    // bar_png is 1024 x 64; this object has x scale 1.84765625 and y scale 1.25.
    auto track = load();
    ASSERT_TRUE(track);
    auto* bar = track->findObject("objects", "img_6");
    ASSERT_TRUE(bar);
    const plat::DisplayObject& o = *bar->display;
    // 1024 times 1.84765625 is 1892, and 64 times 1.25 is 80.
    EXPECT_EQ(o.width, 1892);
    EXPECT_EQ(o.height, 80);
    EXPECT_EQ(o.xScale, 1);  // the size is the drawn size; no second scaling
    EXPECT_EQ(o.anchorX, 0.5);
    EXPECT_EQ(o.anchorY, 0.5);
    auto fixtures = fixturesOf(o);
    // Stops the test here if a shape is absent, as the checks below index the fixtures by their
    // place in the template.
    ASSERT_EQ(fixtures.size(), 3u);  // one body, every shape of the template

    // The corners are measured from the centre, so they lie at half the drawn size: 1892 / 2 = 946
    // and 80 / 2 = 40.
    auto box = cornersOf(o, 0);  // "Rectangle": the drawn size
    EXPECT_TRUE(hasCorner(box, -946, -40) && hasCorner(box, 946, 40)) << "box " << box[0].first << "," << box[0].second;

    // The corner (500, -30) of the template, for example, must land at (923.828125, -37.5).
    auto poly = cornersOf(o, 1);  // "Polygon": each axis by its own scale
    ASSERT_EQ(poly.size(), 4u);
    for (auto [x, y] : {std::pair{-500, -30}, {500, -30}, {480, 30}, {-480, 30}})
        EXPECT_TRUE(hasCorner(poly, x * 1.84765625, y * 1.25)) << x << "," << y;

    // A circle has one radius but the object two scales. The x scale gives 16 * 1.84765625 =
    // 29.5625, where the y scale would have given 20.
    ASSERT_EQ(fixtures[2]->GetType(), b2Shape::e_circle);  // "Round": by the x scale
    EXPECT_NEAR(fixtures[2]->GetShape()->m_radius * plat::Physics::kUnitsPerMetre, 16 * 1.84765625, 1e-3);
}

// The image still follows the object's scales, but polygon points and circle radii in a template
// of the object's own are taken as they are. Only a rectangle follows the drawn size.
TEST_F(TrackTest, AnObjectsOwnTemplateIsNeverScaled) {
    auto track = load();
    ASSERT_TRUE(track);
    auto* own = track->findObject("objects", "img_10");  // bar_png at scales 2 and 0.5
    ASSERT_TRUE(own);
    EXPECT_EQ(own->display->width, 2048);
    EXPECT_EQ(own->display->height, 32);
    auto fixtures = fixturesOf(*own->display);
    ASSERT_EQ(fixtures.size(), 3u);
    // Had the scales of 2 and 0.5 been applied, the corner (100, 20) would be found at (200, 10).
    auto poly = cornersOf(*own->display, 0);
    for (auto [x, y] : {std::pair{-100, -20}, {100, -20}, {100, 20}, {-100, 20}})
        EXPECT_TRUE(hasCorner(poly, x, y)) << x << "," << y;
    auto box = cornersOf(*own->display, 1);  // a rectangle is always the drawn size
    EXPECT_TRUE(hasCorner(box, -1024, -16) && hasCorner(box, 1024, 16));
    EXPECT_NEAR(fixtures[2]->GetShape()->m_radius * plat::Physics::kUnitsPerMetre, 12, 1e-3);
    EXPECT_TRUE(fixtures[0]->IsSensor() && fixtures[1]->IsSensor() && fixtures[2]->IsSensor());
    // In the world the shape stands turned by the object's rotation, about its centre.
    const auto& local = static_cast<const b2PolygonShape&>(own->display->body()->localShape(0));
    // Box2D keeps a fixture's vertices relative to its body, yet they are compared here with the
    // object's place on the display. Position and rotation must therefore be in the shape itself,
    // while localShape gives the same outline before it is turned and moved.
    const auto* inWorld = static_cast<const b2PolygonShape*>(fixtures[0]->GetShape());
    b2Vec2 centre((own->display->x() - physics().originX()) / plat::Physics::kUnitsPerMetre,
                  (own->display->y() - physics().originY()) / plat::Physics::kUnitsPerMetre);
    b2Vec2 turned = inWorld->m_vertices[0] - centre;
    // Vertex 0 must be the same corner in both shapes for this difference to be the angle of
    // rotation.
    double angle = std::atan2(turned.y, turned.x) - std::atan2(local.m_vertices[0].y, local.m_vertices[0].x);
    // The remainder removes a full turn that atan2 may put between the two angles. A corner going
    // from 170 to -175 degrees differs by -345, which becomes the expected 15.
    EXPECT_NEAR(std::remainder(angle, 2 * 3.14159265358979), 15 * 3.14159265358979 / 180, 1e-5);
}

TEST_F(TrackTest, TemplatesGiveBodyTypeSensorAndFilter) {
    auto track = load();
    ASSERT_TRUE(track);
    struct Expect {
        const char *layer, *name;
        b2BodyType type;
        bool sensor;
        uint16 category, mask;
    };
    // Box2D lets two fixtures meet only if each one's mask holds the other's category. The enemy's
    // mask 29 is 16 + 8 + 4 + 1, everything in this table but its own category 2, and the path
    // point's mask 2 admits the enemy alone.
    for (const Expect& e :
         {Expect{"objects", "img_5", b2_staticBody, false, 1, 0xFFFF},  // category 0: unfiltered
          Expect{"road", "img_1", b2_staticBody, true, 4, 3}, Expect{"objects", "blockade", b2_staticBody, false, 8, 3},
          Expect{"enemy", "enemy", b2_dynamicBody, false, 2, 29}, Expect{"path", "p3", b2_dynamicBody, true, 16, 2}}) {
        auto* o = track->findObject(e.layer, e.name);
        ASSERT_TRUE(o) << e.name;
        auto fixtures = fixturesOf(*o->display);
        ASSERT_EQ(fixtures.size(), 1u) << e.name;
        EXPECT_EQ(o->display->body()->body->GetType(), e.type) << e.name;
        EXPECT_EQ(fixtures[0]->IsSensor(), e.sensor) << e.name;
        EXPECT_EQ(fixtures[0]->GetFilterData().categoryBits, e.category) << e.name;
        EXPECT_EQ(fixtures[0]->GetFilterData().maskBits, e.mask) << e.name;
        // In Box2D two fixtures sharing a non-zero group ignore their masks, so the group has to
        // stay 0 for the categories to count.
        EXPECT_EQ(fixtures[0]->GetFilterData().groupIndex, 0) << e.name;
    }
    EXPECT_FALSE(track->findObject("player", "player_coord")->hasBody());
}

TEST_F(TrackTest, PathPointsMeetOnlyTheOpponentAndTheCarsCollide) {
    auto track = load();
    ASSERT_TRUE(track);
    // The race's own body for the player's car: the car1b outline, no filter.
    auto car = display().makeRect(0, 0, 64, 128);
    std::string error;
    // A body without a filter has category 1 and accepts everything. The path point's mask 2 lacks
    // category 1, so the car and the point never meet, while the enemy's mask 29 includes it and
    // those two do.
    ASSERT_TRUE(physics().addBody(*car, apex::race::playerCarBody(), error)) << error;

    std::vector<std::string> heard;
    car->addCollisionListener([&](const plat::CollisionEvent& e) {
        // This listener sits on the display object and so gets the raw event. The other object is
        // looked up as a track record, and "?" stands for one that has none.
        auto* other = levels::TrackObject::of(e.other);
        heard.push_back(std::string("car ") + plat::contactPhaseName(e.phase) + " " + (other ? other->name : "?"));
    });
    auto* enemy = track->findObject("enemy", "enemy");
    for (auto* o : {enemy, track->findObject("path", "p1"), track->findObject("path", "p2")})
        o->addCollisionListener([&heard](const levels::TrackContact& c) {
            // A contact with something outside the track has no record in c.other, so the car is
            // recognised by c.otherObject being set without one.
            heard.push_back(c.self->name + " " + plat::contactPhaseName(c.phase) + " " +
                            (c.other                    ? c.other->name
                             : c.otherObject == nullptr ? "none"
                                                        : "car"));
        });
    // The enemy is moved away first, so the car on p1 is the only pair that could be reported, and
    // nothing may be heard from it.
    enemy->setPosition(3500, 2500);  // off every other object
    car->setPosition(3000, 1000);    // on p1
    physics().step();
    EXPECT_EQ(heard, std::vector<std::string>{});

    enemy->setPosition(3000, 1500);  // on p2
    physics().step();
    // Both sides of a contact are told. Sorting keeps the test independent of which one hears
    // first.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"enemy began p2", "p2 began enemy"}));
    heard.clear();

    // The car now overlaps p2 as well as the enemy, but only the pair with the enemy may report.
    // The enemy's contact with p2 goes on from the step before, so it does not begin again.
    car->setPosition(3000, 1480);  // onto the opponent, which stands on p2
    physics().step();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"car began enemy", "enemy began car"}));
}

TEST_F(TrackTest, SettingsReplaceWhateverWasSetBefore) {
    // The values set here differ from those expected after loading, apart from the alpha and the
    // horizontal gravity, so a setting that loading left alone would show.
    display().background = {1, 0, 0, 1};
    display().defaultAnchorX = 0;
    display().defaultAnchorY = 1;
    physics().setGravity(0, 9.8);
    physics().setIterations(1, 20);
    physics().setDebugDraw(true);
    auto track = load();
    ASSERT_TRUE(track);
    // The colour is kept as fractions of 1, so a channel of 105 out of 255 is about 0.412.
    const double grey = 105.0 / 255;
    EXPECT_DOUBLE_EQ(display().background.r, grey);
    EXPECT_DOUBLE_EQ(display().background.g, grey);
    EXPECT_DOUBLE_EQ(display().background.b, grey);
    EXPECT_EQ(display().background.a, 1);
    EXPECT_EQ(display().defaultAnchorX, 0.5);
    EXPECT_EQ(display().defaultAnchorY, 0.5);
    double gx, gy;
    physics().gravity(gx, gy);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gy, 0);
    EXPECT_EQ(physics().positionIterations(), 8);
    EXPECT_EQ(physics().velocityIterations(), 3);
    EXPECT_FALSE(physics().debugDraw());
}

TEST_F(TrackTest, ObjectsThatCannotBeMadeLeaveNoGapAndNoMessage) {
    // "img_8" names an asset the catalogue lacks; "img_9" an image file that
    // is not an image.
    ::testing::internal::CaptureStdout();
    auto track = load();
    // The capture is ended before the assertion on the track, which would otherwise leave the test
    // with standard output still captured.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(track);
    // The two objects that could not be made are skipped and those after them move up, with the
    // order of the rest unchanged. Both objects named "img_7" stay, since names need not be
    // unique.
    EXPECT_EQ(names(*track->layer("objects")),
              (std::vector<std::string>{"img_5", "finish", "unlock", "img_6", "img_7", "img_7", "img_10", "blockade"}));
    EXPECT_EQ(track->findObject("objects", "img_8"), nullptr);
    EXPECT_EQ(track->findObject("objects", "img_9"), nullptr);
    // The messages collected by the engine are checked apart from standard output, as a failure
    // could be reported in either.
    EXPECT_EQ(consoleLines(), std::vector<std::string>{});
}

TEST_F(TrackTest, MovingATrackObjectMovesItsBody) {
    auto track = load();
    ASSERT_TRUE(track);
    auto* cone = track->findObject("objects", "img_7");
    auto* p4 = track->findObject("path", "p4");
    std::vector<std::string> heard;
    p4->addCollisionListener([&](const levels::TrackContact& c) { heard.push_back(c.other ? c.other->name : "?"); });
    auto* enemy = track->findObject("enemy", "enemy");
    // Moved off the path and stepped once, so that the list starts empty and what is heard later
    // comes from the moves below.
    enemy->setPosition(3500, 2500);
    physics().step();
    EXPECT_TRUE(heard.empty());
    // The cone (unfiltered) does not touch a path point; the opponent does.
    cone->setPosition(3500, 1000);
    enemy->setPosition(3600, 1100);
    enemy->setRotation(45);
    physics().step();
    // One entry shows that the moved enemy reached p4 and that the cone, moved in the same step,
    // was not reported.
    EXPECT_EQ(heard, std::vector<std::string>{"enemy"});
    // The enemy's body is dynamic, so this also shows that the physics step leaves the rotation
    // that was set as it is.
    EXPECT_EQ(enemy->rotation(), 45);
}

TEST_F(TrackTest, LoaderWithoutAFolderUsesTheOneSetForItsEngine) {
    // The folder is stored with the engine's settings before the second loader is made, and
    // trackPath must then build its path from it.
    levels::LevelLoader::setTracksFolder(t->settings(), fixtureDir());
    levels::LevelLoader plain(*t, "", fixtureImages());
    EXPECT_EQ(plain.trackPath("circuit"), fixtureDir() + "/circuit.json");
    std::string error;
    auto track = plain.loadTrack("circuit", error);
    EXPECT_TRUE(track) << error;
}

}  // namespace
