// The race's costs, headless, each on whole races (tier 3, car 11, the
// autopilot driving the player's car, the opponent driving itself):
//   RaceFrame/N/S    the frames of a whole race on track N with S times its
//                    scenery (timers, tweens, the frame handlers, the physics
//                    step and its contacts; no drawing), from the frame after
//                    "go!" to the player's finish; Time is per frame. Beside
//                    it, bare_us: the floor, the same frames stepped on an
//                    exact copy of the game's Box2D world (every body and
//                    fixture, made in the game's order), each step given the
//                    game's own pre-step changes (the bodies it moved, woke or
//                    took away): b2World::Step and those calls, nothing else;
//                    x_bare = race frame / bare step, the two timed in turn
//                    (64 frames each), in this thread's CPU time.
//                    The copy is checked first: the same contacts, touching
//                    contacts and awake bodies after every step, and the same
//                    poses after every step and at the end
//   AutopilotRace/N  a whole two-lap race in-process, from "go!" to the
//                    player's finish; x_real_time = race time / the time it
//                    took (this thread's CPU time; bench/process_race.sh times
//                    the program a user runs, launch to exit, in wall time)
//   RecordFrame/N    what recording the race for its replay adds to a frame
//   DrawRaceLookAhead/N  DrawRace with the look-ahead camera
//   DrawRace/N       every frame of a whole race (countdown included) drawn at
//                    1280×720 with SDL's software renderer (the renderer of
//                    the `shot` command): median, 99th percentile and worst
//                    frame (this thread's CPU time); Time is the mean
// APEX_BENCH_FRAME_HASHES=DIR: DrawRace writes one hash per drawn frame to
// DIR/drawN.txt, to compare the pixels of two builds frame by frame.
// Run: build/bench/bench_race [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "bench/BenchTracks.h"
#include "platform/AlertView.h"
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
// A race is given up after 15 minutes of race time.
constexpr double kRaceLimitMs = 15 * 60 * 1000;
constexpr int kRaceFrameLimit = static_cast<int>(kRaceLimitMs / kFrameMs) + 600;

// This thread's CPU time, in seconds: on a shared machine wall time also
// holds whatever time the other processes were given meanwhile.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string tempDir() {
    static int n = 0;
    std::string d = "/tmp/apexloop-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++);
    std::filesystem::create_directories(d);
    return d;
}

// A game on a headless engine, in a race on track `track` with `scenery`
// times its scenery, the autopilot driving the player's car, up to the frame
// in which the race turns "playing". When the race cannot start `error` says
// why and the benchmark reports it instead of running.
struct RaceRig {
    std::string dir = tempDir();
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<apex::Game> game;
    double now = 0;
    int framesToGo = 0;  // frames run before "playing", the one that turned it included
    std::string error;

    // `setUp` sees the engine before the game starts; `eachFrame` runs after
    // each of the frames up to "playing".
    explicit RaceRig(int track, int scenery = 1, const std::function<void(plat::Engine&)>& setUp = nullptr,
                     const std::function<void(RaceRig&)>& eachFrame = nullptr) {
        plat::EngineOptions o;
        o.headless = true;
        o.echoLog = false;
        o.dataDir = dir;
        // Images, sounds and tracks from the source tree, wherever the benchmark is run from.
        o.assetRoot = APEX_SOURCE_DIR;
        o.settings["probeHost"] = "127.0.0.1";
        o.settings["probePort"] = "9";
        o.settings["backendBaseUrl"] = "http://127.0.0.1:9/";
        engine = std::make_unique<plat::Engine>(o);
        // APEX_BENCH_TRACKS: another folder of tracks than levels/.
        const char* t = std::getenv("APEX_BENCH_TRACKS");
        levels::LevelLoader::setTracksFolder(engine->settings(), t ? t : bench::tracksWithScenery(scenery));
        const std::string file = levels::LevelLoader(*engine).trackPath("level" + std::to_string(track));
        if (!std::filesystem::exists(file)) {
            error = "no track " + std::to_string(track) + ": " + file + " does not exist";
            return;
        }
        if (setUp) setUp(*engine);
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
        for (int i = 0; i < 600 && race().phase() != RacePhase::Playing; ++i) {
            frame();
            ++framesToGo;
            if (eachFrame) eachFrame(*this);
        }
        if (race().phase() != RacePhase::Playing)
            error = "the race on track " + std::to_string(track) + " did not start (state \"" +
                    apex::race::toString(race().phase()) + "\")";
    }
    ~RaceRig() {
        if (engine) plat::setStepProbe(engine->physics(), nullptr);
        game.reset();
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void frame() {
        now += kFrameMs;
        engine->runFrame(now);
    }
    apex::race::Race& race() { return static_cast<apex::race::PlayScene*>(engine->scenes().find("play"))->race(); }
    // Looked up once: the check runs between timed frames, and a scene
    // looked up by name each time would be timed with the game.
    bool finished() {
        if (!finishedFlag_) finishedFlag_ = &race().st.playerFinished;
        return *finishedFlag_;
    }
    const bool* finishedFlag_ = nullptr;
    // Reports the rig's error; true when the benchmark must stop.
    bool failed(benchmark::State& state) const {
        if (error.empty()) return false;
        state.SkipWithError(error.c_str());
        return true;
    }
};

// ---- The exact copy of the game's world -------------------------------------------

// What an exact copy needs: the world as the game built it, in the order it
// was built, and, for every step, what the game changed before it and what
// came out of it.
struct WorldRecipe {
    struct Body {
        b2BodyDef def;
        bool dynamic = false;
        bool fixedRotation = false, sleepingAllowed = true, bullet = false;
    };
    struct Fixture {
        int body = 0;
        bool circle = false;
        b2PolygonShape polygon;
        b2CircleShape disc;
        b2FixtureDef def;  // shape set when made
    };
    // Made in this order: a body (>= 0: its index, with its fixtures after it
    // in `fixtures` order), or a fixture (<0: -1 - index), or a dynamic body's
    // flags (applied after its fixtures, as the physics layer does).
    struct Make {
        enum Kind { Body, Fixture, Flags } kind;
        int index;
    };
    std::vector<Body> bodies;
    std::vector<Fixture> fixtures;
    std::vector<Make> order;
    b2Vec2 gravity{0, 0};
    int velocityIterations = 8, positionIterations = 3;

    // The game's calls before one step, in order, and what the step gave.
    struct Call {
        enum Kind { Transform, Wake, DestroyFixture } kind;
        int index;  // body, or fixture for DestroyFixture
        b2Vec2 position{0, 0};
        float angle = 0;
    };
    struct After {
        int contacts = 0, touching = 0, awake = 0;
        std::vector<b2Transform> poses;  // every dynamic body, in body order
    };
    std::vector<std::vector<Call>> calls;  // per step
    std::vector<After> after;              // per step
    int firstTimedStep = 0;                // the step of the frame after "go!"
};

WorldRecipe::After observe(b2World& world, const std::vector<b2Body*>& bodies) {
    WorldRecipe::After a;
    a.contacts = world.GetContactCount();
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++a.touching;
    for (b2Body* b : bodies)
        if (b && b->GetType() == b2_dynamicBody) {
            if (b->IsAwake()) ++a.awake;
            a.poses.push_back(b->GetTransform());
        }
    return a;
}

// Watches the game's world: the first step takes the recipe, every step
// after it the calls and the outcome.
struct Recorder : plat::StepProbe {
    plat::Physics* physics = nullptr;
    WorldRecipe recipe;
    std::map<const b2Body*, int> bodyIndex;
    std::map<const b2Fixture*, int> fixtureIndex;
    std::vector<b2Body*> gameBodies;  // by recipe index; null once gone
    std::vector<WorldRecipe::Call> pending;
    bool started = false;
    std::string error;

    void fail(const std::string& why) {
        if (error.empty()) error = why;
    }
    void transformed(b2Body* b) override {
        if (!started) {
            fail("a body was moved before the first step");
            return;
        }
        auto it = bodyIndex.find(b);
        if (it == bodyIndex.end() || b->GetType() != b2_dynamicBody) {
            fail("a static body was moved: the copy does not follow static shapes");
            return;
        }
        pending.push_back({WorldRecipe::Call::Transform, it->second, {0, 0}, 0});
    }
    void destroyed(b2Fixture* f) override {
        auto it = fixtureIndex.find(f);
        if (!started || it == fixtureIndex.end() || f->GetBody()->GetType() == b2_dynamicBody) {
            fail("a body was taken away that the copy cannot follow");
            return;
        }
        pending.push_back({WorldRecipe::Call::DestroyFixture, it->second, {0, 0}, 0});
        fixtureIndex.erase(it);
    }
    void woken(b2Body* b) override {
        auto it = bodyIndex.find(b);
        if (it != bodyIndex.end()) pending.push_back({WorldRecipe::Call::Wake, it->second, {0, 0}, 0});
    }
    void take(b2World& world) {
        recipe.gravity = world.GetGravity();
        recipe.velocityIterations = physics->velocityIterations();
        recipe.positionIterations = physics->positionIterations();
        for (const plat::BodyHandle* h : plat::box2dBodies(*physics)) {
            b2Body* b = h->body;
            if (!bodyIndex.count(b)) {
                WorldRecipe::Body rb;
                rb.dynamic = b->GetType() == b2_dynamicBody;
                rb.def.type = b->GetType();
                rb.def.position = b->GetPosition();
                rb.def.angle = b->GetAngle();
                rb.def.linearVelocity = b->GetLinearVelocity();
                rb.def.angularVelocity = b->GetAngularVelocity();
                rb.fixedRotation = b->IsFixedRotation();
                rb.sleepingAllowed = b->IsSleepingAllowed();
                rb.bullet = b->IsBullet();
                bodyIndex[b] = static_cast<int>(recipe.bodies.size());
                recipe.order.push_back({WorldRecipe::Make::Body, static_cast<int>(recipe.bodies.size())});
                recipe.bodies.push_back(rb);
                gameBodies.push_back(b);
            }
            for (b2Fixture* f : h->fixtures) {
                WorldRecipe::Fixture rf;
                rf.body = bodyIndex[b];
                rf.circle = f->GetType() == b2Shape::e_circle;
                if (rf.circle)
                    rf.disc = *static_cast<const b2CircleShape*>(f->GetShape());
                else
                    rf.polygon = *static_cast<const b2PolygonShape*>(f->GetShape());
                rf.def.density = f->GetDensity();
                rf.def.friction = f->GetFriction();
                rf.def.restitution = f->GetRestitution();
                rf.def.isSensor = f->IsSensor();
                rf.def.filter = f->GetFilterData();
                fixtureIndex[f] = static_cast<int>(recipe.fixtures.size());
                recipe.order.push_back({WorldRecipe::Make::Fixture, static_cast<int>(recipe.fixtures.size())});
                recipe.fixtures.push_back(rf);
            }
            if (h->dynamic) recipe.order.push_back({WorldRecipe::Make::Flags, bodyIndex[b]});
        }
        std::size_t worldFixtures = 0;
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++worldFixtures;
        if (world.GetBodyCount() != static_cast<int>(recipe.bodies.size()) || worldFixtures != recipe.fixtures.size())
            fail("the world holds bodies or fixtures that no object owns");
    }
    void beforeStep(b2World& world) override {
        if (!started) {
            started = true;
            take(world);
        }
        for (auto& c : pending)
            if (c.kind == WorldRecipe::Call::Transform) {
                c.position = gameBodies[c.index]->GetPosition();
                c.angle = gameBodies[c.index]->GetAngle();
            }
        recipe.calls.push_back(std::move(pending));
        pending.clear();
    }
    void afterStep(b2World& world) override { recipe.after.push_back(observe(world, gameBodies)); }
};

// The copy, made from the recipe.
struct CopiedWorld {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> bodies;
    std::vector<b2Fixture*> fixtures;

    explicit CopiedWorld(const WorldRecipe& r) : world(std::make_unique<b2World>(r.gravity)) {
        bodies.assign(r.bodies.size(), nullptr);
        fixtures.assign(r.fixtures.size(), nullptr);
        for (const WorldRecipe::Make& m : r.order) {
            switch (m.kind) {
                case WorldRecipe::Make::Body:
                    bodies[m.index] = world->CreateBody(&r.bodies[m.index].def);
                    break;
                case WorldRecipe::Make::Fixture: {
                    const WorldRecipe::Fixture& f = r.fixtures[m.index];
                    b2FixtureDef fd = f.def;
                    fd.shape = f.circle ? static_cast<const b2Shape*>(&f.disc) : &f.polygon;
                    fixtures[m.index] = bodies[f.body]->CreateFixture(&fd);
                    break;
                }
                case WorldRecipe::Make::Flags: {
                    const WorldRecipe::Body& b = r.bodies[m.index];
                    bodies[m.index]->SetFixedRotation(b.fixedRotation);
                    bodies[m.index]->SetSleepingAllowed(b.sleepingAllowed);
                    bodies[m.index]->SetBullet(b.bullet);
                    break;
                }
            }
        }
    }
    void step(const WorldRecipe& r, std::size_t k) {
        for (const WorldRecipe::Call& c : r.calls[k]) {
            switch (c.kind) {
                case WorldRecipe::Call::Transform:
                    bodies[c.index]->SetTransform(c.position, c.angle);
                    break;
                case WorldRecipe::Call::Wake:
                    bodies[c.index]->SetAwake(true);
                    break;
                case WorldRecipe::Call::DestroyFixture:
                    fixtures[c.index]->GetBody()->DestroyFixture(fixtures[c.index]);
                    fixtures[c.index] = nullptr;
                    break;
            }
        }
        world->Step(1.0f / 60, r.velocityIterations, r.positionIterations);
    }
};

bool samePose(const b2Transform& a, const b2Transform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Records the whole race on track N, then replays it once on a copy and
// compares every step. Empty on success, else what differs.
struct RecordedRace {
    WorldRecipe recipe;
    std::string error;
    double contactsPerStep = 0;
};

const RecordedRace& recordedRace(int track, int scenery) {
    static std::map<std::pair<int, int>, RecordedRace> cache;
    auto key = std::make_pair(track, scenery);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    RecordedRace& out = cache[key];
    Recorder rec;
    {
        RaceRig rig(track, scenery, [&rec](plat::Engine& e) {
            rec.physics = &e.physics();
            plat::setStepProbe(e.physics(), &rec);
        });
        if (!rig.error.empty()) {
            out.error = rig.error;
            return out;
        }
        rec.recipe.firstTimedStep = static_cast<int>(rec.recipe.calls.size());
        int frames = 0;
        while (!rig.finished() && frames++ < kRaceFrameLimit) rig.frame();
        if (!rig.finished()) out.error = "the autopilot did not finish on track " + std::to_string(track);
    }
    if (out.error.empty()) out.error = rec.error;
    if (!out.error.empty()) return out;
    out.recipe = std::move(rec.recipe);
    const WorldRecipe& r = out.recipe;
    CopiedWorld copy(r);
    long contacts = 0;
    for (std::size_t k = 0; k < r.calls.size(); ++k) {
        copy.step(r, k);
        WorldRecipe::After a = observe(*copy.world, copy.bodies);
        const WorldRecipe::After& g = r.after[k];
        contacts += a.contacts;
        std::string what;
        if (a.contacts != g.contacts)
            what = "contacts " + std::to_string(a.contacts) + " against " + std::to_string(g.contacts);
        else if (a.touching != g.touching)
            what = "touching contacts differ";
        else if (a.awake != g.awake)
            what = "awake bodies " + std::to_string(a.awake) + " against " + std::to_string(g.awake);
        else if (a.poses.size() != g.poses.size())
            what = "dynamic bodies differ";
        else
            for (std::size_t i = 0; i < a.poses.size(); ++i)
                if (!samePose(a.poses[i], g.poses[i]))
                    what = "the pose of dynamic body " + std::to_string(i) + " differs";
        if (!what.empty()) {
            out.error = "the copy of track " + std::to_string(track) + " differs from the game's world after step " +
                        std::to_string(k + 1) + ": " + what;
            return out;
        }
    }
    out.contactsPerStep = double(contacts) / double(std::max<std::size_t>(1, r.calls.size()));
    return out;
}

// The race's frames and the bare steps of the same frames, taken in turn,
// 64 frames of one and then the same 64 of the other, so that both see the
// same machine: on a shared machine the load changes from second to second.
constexpr int kChunk = 64;

void RaceFrame(benchmark::State& state) {
    const int track = static_cast<int>(state.range(0)), scenery = static_cast<int>(state.range(1));
    const RecordedRace& rec = recordedRace(track, scenery);
    if (!rec.error.empty()) {
        state.SkipWithError(rec.error.c_str());
        return;
    }
    const WorldRecipe& r = rec.recipe;
    const std::size_t first = static_cast<std::size_t>(r.firstTimedStep);
    const std::size_t timed = r.calls.size() - first;
    std::size_t bodies = 0;
    double gameSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        RaceRig rig(track, scenery);
        if (rig.failed(state)) return;
        CopiedWorld copy(r);
        for (std::size_t k = 0; k < first; ++k) copy.step(r, k);
        std::size_t frames = 0, steps = first;
        double game = 0, bare = 0;
        while (!rig.finished() && frames < timed) {
            const double t0 = cpuSeconds();
            for (int i = 0; i < kChunk && !rig.finished(); ++i, ++frames) rig.frame();
            const double t1 = cpuSeconds();
            for (const std::size_t end = first + frames; steps < end; ++steps) copy.step(r, steps);
            game += t1 - t0;
            bare += cpuSeconds() - t1;
        }
        if (frames != timed || !rig.finished()) {
            state.SkipWithError("the race took another number of frames than the recorded one");
            return;
        }
        state.SetIterationTime(game / double(frames));
        gameSeconds += game;
        bareSeconds += bare;
        bodies = rig.engine->physics().bodyCount();
    }
    state.counters["frames"] = double(timed);
    state.counters["objects"] = static_cast<double>(bodies);
    state.counters["bare_us"] = bareSeconds / double(timed * state.iterations()) * 1e6;
    state.counters["x_bare"] = gameSeconds / bareSeconds;
    state.counters["contacts"] = rec.contactsPerStep;
}

void AutopilotRace(benchmark::State& state) {
    double raceMs = 0, wallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<RaceRig>(static_cast<int>(state.range(0)));
        if (rig->failed(state)) break;
        state.ResumeTiming();
        const double t0 = cpuSeconds();
        const apex::race::RaceState& st = rig->race().st;
        for (int i = 0; i < kRaceFrameLimit && !st.playerFinished && st.raceTime < kRaceLimitMs; ++i) rig->frame();
        wallMs += (cpuSeconds() - t0) * 1000;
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

std::uint64_t hashPixels(SDL_Surface* s) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

void drawWholeRace(benchmark::State& state, const std::string& camera) {
    const int track = static_cast<int>(state.range(0));
    const char* hashDir = std::getenv("APEX_BENCH_FRAME_HASHES");
    std::vector<double> ms;
    for (auto _ : state) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
        std::ofstream hashes;
        std::unique_ptr<plat::FrameRenderer> frames;
        if (hashDir)
            hashes.open(std::string(hashDir) + "/draw" + std::to_string(track) +
                        (camera == "centred" ? "" : "-" + camera) + ".txt");
        auto draw = [&](RaceRig& rig) {
            const double t0 = cpuSeconds();
            if (!frames) frames = std::make_unique<plat::FrameRenderer>(*rig.engine, r, surface);
            frames->draw(1280, 720);
            SDL_RenderFlush(r);
            ms.push_back((cpuSeconds() - t0) * 1000);
            if (hashDir) hashes << std::hex << hashPixels(surface) << "\n";
        };
        // Pictures read whole as the track loads, as the window reads them
        // (headless would read them at their first draw); the countdown's
        // frames are drawn as the rig runs them.
        auto rig = std::make_unique<RaceRig>(
            track, 1,
            [&camera](plat::Engine& e) {
                e.display().textures().setLazyPixels(false);
                e.settings().set("camera", camera);
            },
            draw);
        if (rig->failed(state)) return;
        for (int i = 0; i < kRaceFrameLimit && !rig->finished(); ++i) {
            rig->frame();
            draw(*rig);
        }
        double total = 0;
        for (double m : ms) total += m;
        state.SetIterationTime(total / 1000 / double(ms.size()));
        frames.reset();
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * double(ms.size())))]; };
    state.counters["frames"] = double(ms.size()) / double(state.iterations());
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["worst_ms"] = ms.back();
    const double quarter = 0.25 * 1000.0 / 60;
    state.counters["over_25pct"] =
        double(ms.end() - std::upper_bound(ms.begin(), ms.end(), quarter)) / double(ms.size());
}

void DrawRace(benchmark::State& state) { drawWholeRace(state, "centred"); }
void DrawRaceLookAhead(benchmark::State& state) { drawWholeRace(state, "look-ahead"); }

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

}  // namespace

BENCHMARK(RaceFrame)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1}})
    ->Args({4, 16})
    ->ArgNames({"track", "scenery"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(AutopilotRace)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawRace)->DenseRange(1, 5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawRaceLookAhead)->DenseRange(1, 5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordFrame)->DenseRange(1, 5)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
