// The level loader's costs on the real tracks (S = 1) and on track 4 with 16
// and 64 times its scenery (bench/BenchTracks.h), headless, each on a fresh
// engine (so every image is read from disk, as for the first race of a run):
//   ParseTrack/N/S   the floor: the track file read and parsed into a JSON
//                    document (nlohmann::json), nothing else
//   LoadTrack/N/S    LevelLoader::loadTrack: read, parse, check, and every
//                    object made with its image and body
//   RemoveTrack/N/S  LevelLoader::removeTrack of the loaded track (after a
//                    step of the world, as a race gives): every object and
//                    body gone
// Run: build/bench/bench_level_loader [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "bench/BenchTracks.h"
#include "levels/LevelLoader.h"
#include "platform/Engine.h"

namespace {

std::string dataDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = "/tmp/apexloop-bench-levels-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    return dir;
}

std::unique_ptr<plat::Engine> makeEngine() {
    plat::EngineOptions o;
    o.headless = true;
    o.echoLog = false;
    o.dataDir = dataDir();
    o.assetRoot = APEX_SOURCE_DIR;
    return std::make_unique<plat::Engine>(o);
}

std::string trackName(benchmark::State& state) { return "level" + std::to_string(state.range(0)); }
std::string tracksFolder(benchmark::State& state) { return bench::tracksWithScenery(static_cast<int>(state.range(1))); }

void ParseTrack(benchmark::State& state) {
    const std::string path = tracksFolder(state) + "/" + trackName(state) + ".json";
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = bench::readText(path);
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) state.SkipWithError("the track file does not parse");
        bytes = text.size();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["kB"] = double(bytes) / 1000;
}

void LoadTrack(benchmark::State& state) {
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = makeEngine();
        levels::LevelLoader loader(*engine, tracksFolder(state));
        std::string error;
        state.ResumeTiming();
        auto track = loader.loadTrack(trackName(state), error);
        state.PauseTiming();
        if (!track) {
            state.SkipWithError(error.c_str());
            break;
        }
        objects = track->objectCount();
        engine->physics().step();
        loader.removeTrack(track);
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

void RemoveTrack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = makeEngine();
        levels::LevelLoader loader(*engine, tracksFolder(state));
        std::string error;
        auto track = loader.loadTrack(trackName(state), error);
        if (!track) {
            state.SkipWithError(error.c_str());
            break;
        }
        // A race runs between the two: at least one step of the world.
        engine->physics().step();
        state.ResumeTiming();
        loader.removeTrack(track);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}

// The real tracks, then track 4 at 16 and 64 times its scenery. Set-up
// between iterations (a fresh engine, and a load or a removal) is not timed
// but takes its time: a few iterations each, repeated for medians.
void realTracks(benchmark::internal::Benchmark* b) {
    b->ArgNames({"track", "scenery"});
    for (int n = 1; n <= 5; ++n) b->Args({n, 1});
    b->Unit(benchmark::kMillisecond);
}
void biggerTracks(benchmark::internal::Benchmark* b) {
    b->ArgNames({"track", "scenery"});
    b->Args({4, 16});
    b->Args({4, 64});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(ParseTrack)->Apply(realTracks)->Iterations(20);
BENCHMARK(LoadTrack)->Apply(realTracks)->Iterations(20);
BENCHMARK(RemoveTrack)->Apply(realTracks)->Iterations(20);
BENCHMARK(ParseTrack)->Apply(biggerTracks)->Iterations(3);
BENCHMARK(LoadTrack)->Apply(biggerTracks)->Iterations(3);
BENCHMARK(RemoveTrack)->Apply(biggerTracks)->Iterations(3);

BENCHMARK_MAIN();
