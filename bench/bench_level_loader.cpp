// The level loader's costs on a track of 220 objects (the size of the largest
// real track), headless:
//   LoadRemoveCold   load then remove, each time on a fresh engine, so every
//                    image is read from disk (engine set-up not timed)
//   LoadRemoveWarm   load then remove on one engine: images from its cache
//   CameraFrame/S    one frame of the race's camera on the loaded track: every
//                    object moved by the same step, the two cars their own
//                    way, then the physics step; S = 1 with the shared shift
//                    taken into the world origin, 0 moving every body
// Run: build/bench/bench_level_loader [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "levels/LevelLoader.h"
#include "platform/Engine.h"
#include "race/PlayerCar.h"

namespace {

using nlohmann::json;

const std::string kFixtures = std::string(APEX_SOURCE_DIR) + "/tests/fixtures/levels";

// The fixture circuit's catalogue with 220 objects laid out in a grid, spread
// over the layers as on a real track; written once a run.
std::string writeBigTrack() {
    std::string dir = "/tmp/apexloop-bench-levels-" + std::to_string(::getpid());
    if (std::filesystem::exists(dir + "/big.json")) return dir;
    std::filesystem::create_directories(dir);
    std::ifstream in(kFixtures + "/circuit.json");
    json t = json::parse(in);
    for (auto& l : t["layers"]) l["objects"] = json::array();
    auto add = [&](int layer, std::string name, const char* asset, double x, double y, double rot) {
        t["layers"][layer]["objects"].push_back(
            {{"name", std::move(name)}, {"kind", "image"}, {"asset", asset}, {"x", x}, {"y", y}, {"rotation", rot}});
    };
    int n = 0;
    for (int i = 0; i < 120; ++i) {
        const int row = i / 12;
        add(1, "img_" + std::to_string(++n), "road_png", 400.0 * (i % 12), 400.0 * row, 0);
    }
    const char* obstacles[] = {"cone_png", "bar_png", "blockade_png"};
    for (int i = 0; i < 56; ++i) {
        const int row = i / 12;
        add(2, "img_" + std::to_string(++n), obstacles[i % 3], 170 + 400.0 * (i % 12), 210 + 700.0 * row, 15.0 * i);
    }
    add(2, "finish", "finish_png", 1000, 1200, 90);
    add(2, "unlock", "unlock_png", 1000, 1600, 0);
    add(3, "enemy", "car5_png", 1060, 1400, 0);
    for (int i = 0; i < 40; ++i)
        add(4, "p" + std::to_string(i + 1), "point_png", 300 + 110.0 * i, 900 + 60.0 * (i % 7), 0);
    t["layers"][5]["objects"].push_back({{"name", "player_coord"},
                                         {"kind", "rect"},
                                         {"x", 3000},
                                         {"y", 2000},
                                         {"width", 100},
                                         {"height", 160},
                                         {"physics", {{"enabled", false}}}});
    std::ofstream(dir + "/big.json") << t.dump();
    return dir;
}

std::unique_ptr<plat::Engine> makeEngine() {
    plat::EngineOptions o;
    o.headless = true;
    o.echoLog = false;
    o.dataDir = writeBigTrack();
    return std::make_unique<plat::Engine>(o);
}

void LoadRemoveCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = makeEngine();
        levels::LevelLoader loader(*engine, writeBigTrack(), kFixtures + "/Images");
        std::string error;
        state.ResumeTiming();
        auto track = loader.loadTrack("big", error);
        if (!track || track->objectCount() != 220) state.SkipWithError("the track did not load whole");
        loader.removeTrack(track);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadRemoveCold)->Unit(benchmark::kMillisecond);

void LoadRemoveWarm(benchmark::State& state) {
    auto engine = makeEngine();
    levels::LevelLoader loader(*engine, writeBigTrack(), kFixtures + "/Images");
    std::string error;
    auto first = loader.loadTrack("big", error);
    loader.removeTrack(first);
    for (auto _ : state) {
        auto track = loader.loadTrack("big", error);
        if (!track || track->objectCount() != 220) state.SkipWithError("the track did not load whole");
        loader.removeTrack(track);
        // Frames go on between races; a step of the empty world clears what
        // Box2D's broad-phase keeps of the bodies made and destroyed since.
        engine->physics().step();
    }
}
BENCHMARK(LoadRemoveWarm)->Unit(benchmark::kMillisecond);

void CameraFrame(benchmark::State& state) {
    auto engine = makeEngine();
    engine->physics().setOriginShift(state.range(0) != 0);
    levels::LevelLoader loader(*engine, writeBigTrack(), kFixtures + "/Images");
    std::string error;
    auto track = loader.loadTrack("big", error);
    if (!track) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The player's car stays at the centre of the screen.
    auto car = engine->display().makeRect(640, 360, 64, 128);
    if (!engine->physics().addBody(*car, apex::race::playerCarBody(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* enemy = track->findObject("enemy", "enemy");
    long frame = 0;
    long transforms = engine->physics().transformsApplied();
    for (auto _ : state) {
        double dx = (frame / 300) % 2 ? -4.0 : 4.0, dy = 1.5;
        for (levels::TrackLayer l : levels::kLayers)
            if (l != levels::TrackLayer::Player)
                for (auto* o : track->layer(l)->objects) o->translate(dx, dy);
        enemy->translate(0.5, -3);  // on top of the camera's step
        car->setRotation(double(frame % 360));
        engine->physics().step();
        ++frame;
    }
    state.counters["transforms_per_frame"] =
        double(engine->physics().transformsApplied() - transforms) / double(std::max(1L, frame));
    loader.removeTrack(track);
}
BENCHMARK(CameraFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
