// The edge of every track is closed: whatever the player does, the car stays
// within the area the track's art covers.
#include <cmath>
#include <fstream>
#include <numbers>

#include "race_game.h"

using namespace race_test;

namespace {

std::string levelsFolder() { return std::string(APEX_SOURCE_DIR) + "/levels"; }

struct Art {
    double left, top, right, bottom;
};

// The rectangle round every road piece and object as drawn, from the track file.
Art artOf(int track) {
    std::ifstream f(levelsFolder() + "/level" + std::to_string(track) + ".json");
    json t = json::parse(f);
    Art a{1e9, 1e9, -1e9, -1e9};
    for (auto& layer : t["layers"]) {
        if (layer["name"] != "road" && layer["name"] != "objects") continue;
        for (auto& o : layer["objects"]) {
            const json& asset = t["assets"][o["asset"].get<std::string>()];
            double w = asset["width"].get<double>() * o.value("xScale", 1.0) / 2;
            double h = asset["height"].get<double>() * o.value("yScale", 1.0) / 2;
            double r = o.value("rotation", 0.0) * std::numbers::pi / 180;
            double ex = std::fabs(w * std::cos(r)) + std::fabs(h * std::sin(r));
            double ey = std::fabs(w * std::sin(r)) + std::fabs(h * std::cos(r));
            double x = o["x"], y = o["y"];
            a.left = std::min(a.left, x - ex);
            a.right = std::max(a.right, x + ex);
            a.top = std::min(a.top, y - ey);
            a.bottom = std::max(a.bottom, y + ey);
        }
    }
    return a;
}

}  // namespace

// As a new player tries it: off the grid in any direction with the accelerator
// held and nothing else, for a minute. Straight ahead on track 1 the car used
// to overshoot the first corner and slide along the top fence past its end;
// slantwise it found the gaps at the corners of the fences, or a side with no
// fence at all, and drove off over the empty ground beyond the track.
class RaceBoundary : public ::testing::TestWithParam<int> {};

TEST_P(RaceBoundary, NoCarLeavesTheDrawnTrack) {
    const int track = GetParam();
    const Art art = artOf(track);
    for (int heading = 0; heading < 360; heading += 45) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        RaceGame rg;
        levels::LevelLoader::setTracksFolder(rg.engine().settings(), levelsFolder());
        rg.select(track, 1, 11);
        rg.enterAndStart();
        rg.race().playerCar->setRotation(heading);
        rg.run("key up down");
        double outside = 0;
        for (int i = 0; i < 60 * 60; ++i) {
            rg.step(1000.0 / 60);
            auto [x, y] = rg.carOnTrack();
            outside = std::max({outside, art.left - x, x - art.right, art.top - y, y - art.bottom});
        }
        EXPECT_LE(outside, 0) << "the car's centre left the drawn track by " << outside;
    }
}

INSTANTIATE_TEST_SUITE_P(RealTracks, RaceBoundary, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& c) { return "track" + std::to_string(c.param); });

// The race builds the edge from the track as loaded: it lies just outside the
// same rectangle, all round, and goes with the race.
TEST(RaceEdge, LiesRoundTheArtAndGoesWithTheRace) {
    RaceGame rg;
    levels::LevelLoader::setTracksFolder(rg.engine().settings(), levelsFolder());
    rg.select(5, 1, 1);
    rg.enter();
    Race& r = rg.race();
    ASSERT_EQ(r.boundary.size(), 4u);
    const Art art = artOf(5);
    // Before the camera's first step the walls stand in track coordinates.
    for (auto& wall : r.boundary) {
        EXPECT_TRUE(wall->hasBody());
        EXPECT_EQ(wall->alpha, 0);
    }
    auto inner = [&](const plat::Obj& w) {
        return std::array<double, 4>{w->x() - w->width / 2, w->y() - w->height / 2, w->x() + w->width / 2,
                                     w->y() + w->height / 2};
    };
    EXPECT_NEAR(inner(r.boundary[0])[3], art.top, 1e-6);
    EXPECT_NEAR(inner(r.boundary[1])[1], art.bottom, 1e-6);
    EXPECT_NEAR(inner(r.boundary[2])[2], art.left, 1e-6);
    EXPECT_NEAR(inner(r.boundary[3])[0], art.right, 1e-6);
    std::weak_ptr<plat::DisplayObject> wall = r.boundary[0];
    rg.engine().scenes().change("tracks");
    EXPECT_EQ(rg.engine().physics().bodyCount(), 0u);
    EXPECT_TRUE(wall.expired() || wall.lock()->isRemoved());
}
