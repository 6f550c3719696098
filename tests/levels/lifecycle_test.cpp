// Removing a track and loading it again: nothing of the old one stays, the
// new one is as the description says, and images come from the cache.
#include "track_fixture.h"

using namespace levels_test;

namespace {

struct Counts {
    long objects;
    std::size_t bodies;
    bool operator==(const Counts&) const = default;
};

TEST_F(TrackTest, RemovedTrackLeavesNoImageOrBodyAndComesBackAsRecorded) {
    const Counts start{display().liveObjects(), physics().bodyCount()};
    auto track = load();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->objectCount(), 18u);  // 20 records, two of which cannot be made
    EXPECT_EQ(display().liveObjects(), start.objects + 18);
    EXPECT_EQ(physics().bodyCount(), start.bodies + 17);  // all but the start marker
    const long filesRead = display().textures().filesLoaded();

    // The race moves, turns, fades, tags and reorders objects, and takes the
    // blockade's body away; it may also keep a display object of its own.
    plat::Obj kept = track->findObject("objects", "finish")->display;
    for (levels::TrackLayer l : levels::kLayers)
        for (auto* o : track->layer(l)->objects) {
            o->translate(-700, 300);
            o->setRotation(o->rotation() + 33);
            o->setAlpha(0);
            o->tag = levels::ObjectTag::Road;
            o->raise();
        }
    track->findObject("objects", "blockade")->removeBody();
    track->findObject("objects", "blockade")->removeBody();
    physics().step();

    loader.removeTrack(track);
    EXPECT_EQ(track, nullptr);
    EXPECT_TRUE(kept->isRemoved());
    EXPECT_EQ(levels::TrackObject::of(kept.get()), nullptr);
    kept.reset();
    EXPECT_EQ((Counts{display().liveObjects(), physics().bodyCount()}), start);
    physics().step();  // ended contacts of removed objects are not delivered anywhere

    auto again = load();
    ASSERT_TRUE(again);
    EXPECT_EQ(display().textures().filesLoaded(), filesRead);  // every image from the cache
    json desc = fixtureTrack();
    for (std::size_t n = 0; n < 6; ++n) {
        std::vector<json> records;  // all but the two that cannot be made
        for (auto& rec : desc["layers"][n]["objects"])
            if (rec.value("asset", "") != "ghost_png" && rec.value("asset", "") != "broken_png") records.push_back(rec);
        auto& objects = again->layer(levels::kLayers[n])->objects;
        ASSERT_EQ(objects.size(), records.size()) << n;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const levels::TrackObject& o = *objects[i];
            EXPECT_EQ(o.name, records[i]["name"]);
            EXPECT_EQ(o.x(), records[i]["x"].get<double>()) << o.name;
            EXPECT_EQ(o.y(), records[i]["y"].get<double>()) << o.name;
            EXPECT_EQ(o.rotation(), records[i].value("rotation", 0.0)) << o.name;
            EXPECT_EQ(o.alpha(), 1) << o.name;
            EXPECT_EQ(o.tag, levels::ObjectTag::None) << o.name;
            EXPECT_EQ(o.hasBody(), o.name != "player_coord") << o.name;
        }
    }
}

TEST_F(TrackTest, AThousandLoadsAndRemovalsLeaveTheCountsWhereTheyStarted) {
    const Counts start{display().liveObjects(), physics().bodyCount()};
    for (int i = 0; i < 1000; ++i) {
        std::string error;
        auto track = loader.loadTrack("circuit", error);
        ASSERT_TRUE(track) << "load " << i << ": " << error;
        if (i % 100 == 0) physics().step();
        loader.removeTrack(track);
    }
    EXPECT_EQ((Counts{display().liveObjects(), physics().bodyCount()}), start);
}

// A display object kept past its track record hears nothing through the
// record's listeners any more.
TEST_F(TrackTest, ListenersOfARecordGoWithIt) {
    auto track = load();
    ASSERT_TRUE(track);
    int heard = 0;
    auto* enemy = track->findObject("enemy", "enemy");
    enemy->addCollisionListener([&heard](const levels::TrackContact&) { ++heard; });
    plat::Obj kept = enemy->display;
    kept->dispatchCollision(plat::CollisionEvent{plat::ContactPhase::Began, kept.get(), nullptr});
    EXPECT_EQ(heard, 1);
    track.reset();  // the records go, the display objects stay
    kept->dispatchCollision(plat::CollisionEvent{plat::ContactPhase::Began, kept.get(), nullptr});
    EXPECT_EQ(heard, 1);
}

TEST_F(TrackTest, TrackOutlivingItsEngineIsDroppedSafely) {
    auto track = load();
    ASSERT_TRUE(track);
    auto* enemy = track->findObject("enemy", "enemy");
    enemy->addCollisionListener([](const levels::TrackContact&) {});
    t.engine.reset();  // the display and the physics world go first
    loader.removeTrack(track);
    EXPECT_EQ(track, nullptr);
}

}  // namespace
