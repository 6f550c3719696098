// The race's costs, on the real tracks, headless:
//   RaceFrame/N      one whole race frame on track N (timers, tweens, the five
//                    frame handlers, the physics step and its contacts; no
//                    drawing), both cars driving (the player's by the autopilot)
//   BareStep/N       the Box2D step alone of a copy of the race's Box2D world
//                    (static objects' fixtures on one shared body, as the
//                    physics layer builds it), the two cars moved along the same path
//   BareStepOneBodyEach/N  the same with one Box2D body per object, as the track
//                    describes them
//   AutopilotRace/N  a whole two-lap race; counter x_real_time = race time / wall time
//   RecordFrame/N    what recording a race adds to each race frame (its frame
//                    handler's work: time stamp, inputs, the car's place), the
//                    controls changing in every frame (the most it records)
//   DrawRaceFrame/N  drawing one race frame with SDL's software renderer, 1280×720
//   DrawRaceFrames/N/C  drawing each of a race's first 3000 frames, camera C
//                    (0 centred, 1 look-ahead): counters p50_ms, p99_ms, max_ms
// Run: build/bench/bench_race [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Backend.h"
#include "platform/PhysicsBox2D.h"
#include "platform/Render.h"
#include "race/RaceRecording.h"
#include "race/RaceScene.h"
#include "race/Registration.h"
#include "shell/Game.h"
#include "shell/Screens.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;

std::string tempDir() {
    std::string d = "/tmp/apexloop-bench-XXXXXX";
    if (!::mkdtemp(d.data())) std::abort();
    return d;
}

// A game on a headless engine, in a race on track `track`, the autopilot
// driving the player's car. When the race cannot start (the track file is
// missing or damaged, or the countdown never ends) `error` says why and the
// benchmark reports it instead of running.
struct RaceRig {
    std::string dir = tempDir();
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<apex::Game> game;
    double now = 0;
    std::string error;

    explicit RaceRig(int track, const std::string& camera = "centred") {
        plat::EngineOptions o;
        o.headless = true;
        o.echoLog = false;
        o.dataDir = dir;
        // Images, sounds and tracks from the source tree, wherever the benchmark is run from.
        o.assetRoot = APEX_SOURCE_DIR;
        o.settings["probeHost"] = "127.0.0.1";
        o.settings["probePort"] = "9";
        o.settings["backendBaseUrl"] = "http://127.0.0.1:9/";
        o.settings["camera"] = camera;
        engine = std::make_unique<plat::Engine>(o);
        // APEX_BENCH_TRACKS: another folder of tracks than levels/.
        if (const char* t = std::getenv("APEX_BENCH_TRACKS"))
            levels::LevelLoader::setTracksFolder(engine->settings(), t);
        const std::string file = levels::LevelLoader(*engine).trackPath("level" + std::to_string(track));
        if (!std::filesystem::exists(file)) {
            error = "no track " + std::to_string(track) + ": " + file + " does not exist";
            return;
        }
        game = std::make_unique<apex::Game>(*engine);
        game->registerScreens = [](apex::Game& g) {
            for (const char* name : {"menu", "menu2", "tracks", "garage"})
                apex::addScreen(g, name, [](apex::Game&) { return std::make_unique<apex::StandInScene>(); });
            apex::registerRaceScreen(g);
        };
        game->start();
        game->options.autopilot = true;
        game->playerData.selectedTrack = track;
        game->playerData.difficulty = 3;
        game->playerData.chosen = 11;
        engine->scenes().change("play");
        if (!race().trackReady) {
            error = "track " + std::to_string(track) + " could not be loaded from " + file;
            return;
        }
        // The countdown takes 1.65 s; ten seconds is plenty.
        using apex::race::RacePhase;
        for (int i = 0; i < 600 && race().phase() != RacePhase::Playing; ++i) frame();
        if (race().phase() != RacePhase::Playing)
            error = "the race on track " + std::to_string(track) + " did not start (state \"" +
                    apex::race::toString(race().phase()) + "\")";
    }
    ~RaceRig() {
        game.reset();
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void frame() {
        now += kFrameMs;
        engine->runFrame(now);
    }
    apex::race::Race& race() { return static_cast<apex::race::PlayScene*>(engine->scenes().find("play"))->race(); }
    // Reports the rig's error; true when the benchmark must stop.
    bool failed(benchmark::State& state) const {
        if (error.empty()) return false;
        state.SkipWithError(error.c_str());
        return true;
    }
};

// Laps are set back every frame, so neither car ever finishes and both keep
// driving round for as long as the benchmark runs.
void RaceFrame(benchmark::State& state) {
    RaceRig rig(static_cast<int>(state.range(0)));
    if (rig.failed(state)) return;
    apex::race::RaceState& st = rig.race().st;
    for (int i = 0; i < 120; ++i) rig.frame();  // both cars up to speed
    for (auto _ : state) {
        st.playerLap = st.opponentLap = 1;
        rig.frame();
    }
    state.counters["bodies"] = static_cast<double>(rig.engine->physics().bodyCount());
}

// The Box2D step alone, on a world of copies of the race's bodies as they
// stand at the start, the two cars moved each step along the path they took
// in the race. `oneBodyEach` false copies the race's world as the physics
// layer builds it (every static object's fixtures on one shared body); true
// gives every object a Box2D body of its own, as the track describes it.
void stepCopiedWorld(benchmark::State& state, bool oneBodyEach) {
    RaceRig rig(static_cast<int>(state.range(0)));
    if (rig.failed(state)) return;
    plat::Physics& physics = rig.engine->physics();
    apex::race::Race& race = rig.race();
    b2Body* playerSrc = race.playerCar->body()->body;
    b2Body* opponentSrc = race.opponentCar->body()->body;

    // The cars' poses over a stretch of the race. The origin takes the
    // camera's moves, so the track stands still in Box2D's coordinates.
    std::vector<std::pair<b2Transform, b2Transform>> path;
    for (int i = 0; i < 600; ++i) {
        rig.frame();
        path.emplace_back(playerSrc->GetTransform(), opponentSrc->GetTransform());
    }

    b2World world(b2Vec2(0, 0));
    b2Body* player = nullptr;
    b2Body* opponent = nullptr;
    auto copyFixture = [](b2Body* to, const b2Fixture* f, const b2Shape& shape) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        to->CreateFixture(&fd);
    };
    if (oneBodyEach) {
        for (const plat::BodyHandle* h : plat::box2dBodies(physics)) {
            b2BodyDef def;
            def.type = h->dynamic ? b2_dynamicBody : b2_staticBody;
            def.position.Set(float(h->relX / plat::Physics::kUnitsPerMetre),
                             float(h->relY / plat::Physics::kUnitsPerMetre));
            def.angle = float(h->rotation * 3.14159265358979 / 180);
            def.allowSleep = !h->dynamic || h->body->IsSleepingAllowed();
            b2Body* copy = world.CreateBody(&def);
            for (std::size_t i = 0; i < h->fixtures.size(); ++i) copyFixture(copy, h->fixtures[i], h->localShape(i));
            if (h->body == playerSrc) player = copy;
            if (h->body == opponentSrc) opponent = copy;
        }
    } else {
        for (b2Body* b = plat::box2dWorld(physics).GetBodyList(); b; b = b->GetNext()) {
            b2BodyDef def;
            def.type = b->GetType();
            def.position = b->GetPosition();
            def.angle = b->GetAngle();
            def.allowSleep = b->IsSleepingAllowed();
            b2Body* copy = world.CreateBody(&def);
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) copyFixture(copy, f, *f->GetShape());
            if (b == playerSrc) player = copy;
            if (b == opponentSrc) opponent = copy;
        }
    }
    int pos = physics.positionIterations(), vel = physics.velocityIterations();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [p, q] = path[i++ % path.size()];
        player->SetTransform(p.p, p.q.GetAngle());
        opponent->SetTransform(q.p, q.q.GetAngle());
        world.Step(1.0f / 60, vel, pos);
    }
    state.counters["b2bodies"] = static_cast<double>(world.GetBodyCount());
}

void BareStep(benchmark::State& state) { stepCopiedWorld(state, false); }
void BareStepOneBodyEach(benchmark::State& state) { stepCopiedWorld(state, true); }

// A race is given up after 15 minutes of race time, and after as many frames
// of any state (a race that paused or lost its "playing" would not advance
// its race time at all).
constexpr double kRaceLimitMs = 15 * 60 * 1000;
constexpr int kRaceFrameLimit = static_cast<int>(kRaceLimitMs / kFrameMs) + 600;

void AutopilotRace(benchmark::State& state) {
    double raceMs = 0, wallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<RaceRig>(static_cast<int>(state.range(0)));
        if (rig->failed(state)) break;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        const apex::race::RaceState& st = rig->race().st;
        for (int i = 0; i < kRaceFrameLimit && !st.playerFinished && st.raceTime < kRaceLimitMs; ++i) rig->frame();
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        raceMs += st.raceTime;
        state.PauseTiming();
        if (!st.playerFinished) {
            state.SkipWithError(("the autopilot did not finish: lap " + std::to_string(st.playerLap) +
                                 ", heading for p" + std::to_string(rig->race().autopilot.target()) + " after " +
                                 std::to_string(static_cast<int>(st.raceTime / 1000)) + " s")
                                    .c_str());
            break;
        }
        rig.reset();
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    state.counters["race_s"] = raceMs / 1000 / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wallMs > 0 ? raceMs / wallMs : 0;
}

// The recorder's work in one frame, on a race under way. Every frame flips
// the brake, so every frame adds an input change as well as a place. After
// ten minutes of race frames the recording starts again (outside the timing).
void RecordFrame(benchmark::State& state) {
    RaceRig rig(static_cast<int>(state.range(0)));
    if (rig.failed(state)) return;
    for (int i = 0; i < 120; ++i) rig.frame();
    apex::race::Race& race = rig.race();
    apex::race::RaceRecorder recorder;
    recorder.start(race);
    constexpr int kRestartAfter = 36000;
    int frames = 0;
    double t = rig.now;
    for (auto _ : state) {
        if (++frames == kRestartAfter) {
            state.PauseTiming();
            recorder.start(race);
            frames = 0;
            state.ResumeTiming();
        }
        race.st.brakeHeld = !race.st.brakeHeld;
        t += kFrameMs;
        recorder.frame(race, t);
    }
    benchmark::DoNotOptimize(recorder.recording().poses.data());
}

void DrawRaceFrame(benchmark::State& state) {
    RaceRig rig(static_cast<int>(state.range(0)));
    if (rig.failed(state)) return;
    for (int i = 0; i < 120; ++i) rig.frame();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    {
        plat::FrameRenderer frames(*rig.engine, r);
        for (auto _ : state) {
            frames.draw(1280, 720);
            SDL_RenderFlush(r);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

// Drawing every frame of the first 3000 frames (50 s) of a race, as a player
// sees them, with either camera (0 centred, 1 look-ahead): the median, the
// 99th percentile and the worst frame, in ms.
void DrawRaceFrames(benchmark::State& state) {
    RaceRig rig(static_cast<int>(state.range(0)), state.range(1) ? "look-ahead" : "centred");
    if (rig.failed(state)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    std::vector<double> ms;
    {
        plat::FrameRenderer frames(*rig.engine, r);
        for (auto _ : state) {
            ms.clear();
            double total = 0;
            for (int i = 0; i < 3000; ++i) {
                rig.frame();
                auto t0 = std::chrono::steady_clock::now();
                frames.draw(1280, 720);
                SDL_RenderFlush(r);
                double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ms.push_back(d);
                total += d;
            }
            state.SetIterationTime(total / 1000);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["max_ms"] = ms.back();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace

BENCHMARK(RaceFrame)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStep)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStepOneBodyEach)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(AutopilotRace)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordFrame)->DenseRange(1, 5)->Unit(benchmark::kNanosecond);
BENCHMARK(DrawRaceFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawRaceFrames)->ArgsProduct({{1, 4}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
