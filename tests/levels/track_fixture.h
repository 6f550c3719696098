// A headless engine with a level loader pointed at the small fixture tracks
// of tests/fixtures/levels, and helpers to read what the loader built.
#pragma once

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/LevelLoader.h"
#include "platform/PhysicsBox2D.h"
#include "support/TestEngine.h"

namespace levels_test {

using nlohmann::json;

inline std::string fixtureDir() { return std::string(APEX_SOURCE_DIR) + "/tests/fixtures/levels"; }
inline std::string fixtureImages() { return fixtureDir() + "/Images"; }

inline json fixtureTrack(const std::string& name = "circuit") {
    std::ifstream f(fixtureDir() + "/" + name + ".json");
    return json::parse(f);
}

struct TrackTest : ::testing::Test {
    testing_support::TestEngine t;
    levels::LevelLoader loader{*t, fixtureDir(), fixtureImages()};

    std::unique_ptr<levels::LoadedTrack> load(const std::string& name = "circuit") {
        std::string error;
        auto track = loader.loadTrack(name, error);
        EXPECT_TRUE(track) << error;
        return track;
    }
    plat::Physics& physics() { return t->physics(); }
    plat::Display& display() { return t->display(); }
    std::vector<std::string> consoleLines() { return t->dump()["log"].get<std::vector<std::string>>(); }
};

// The fixtures of an object's body in the order they were made.
inline std::vector<b2Fixture*> fixturesOf(const plat::DisplayObject& o) {
    if (!o.hasBody()) return {};
    return o.body()->fixtures;
}

// Fixture i's polygon corners in content units, relative to the object.
inline std::vector<std::pair<double, double>> cornersOf(const plat::DisplayObject& o, std::size_t i) {
    std::vector<std::pair<double, double>> out;
    auto* p = static_cast<const b2PolygonShape*>(&o.body()->localShape(i));
    out.reserve(p->m_count);
    for (int k = 0; k < p->m_count; ++k)
        out.emplace_back(p->m_vertices[k].x * plat::Physics::kUnitsPerMetre,
                         p->m_vertices[k].y * plat::Physics::kUnitsPerMetre);
    return out;
}

inline std::vector<std::string> names(const levels::Layer& layer) {
    std::vector<std::string> out;
    for (auto* o : layer.objects) out.push_back(o->name);
    return out;
}

}  // namespace levels_test
