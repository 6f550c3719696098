// The browser backend: the page's canvas through SDL's Emscripten video
// driver, the frame loop on the browser's animation frames, input through the
// window backend's own translation (SdlInput), the data folder in IndexedDB.
//
// Start-up runs in steps, one per animation frame until each is done: the
// browser's storage is read back into the data folder, the probes are
// answered, then the game is made and its frames begin. Nothing blocks: a
// page that does not return to the browser draws nothing and hears nothing.
#include "platform/Browser.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Backend.h"
#include "platform/Render.h"
#include "platform/SdlInput.h"

namespace plat {

namespace {

// clang-format off
// The data folder is an IndexedDB file system (IDBFS) in the page's memory:
// read back once before start-up, written back after every change. One
// write-back runs at a time and a change meanwhile asks for one more, so the
// last state always reaches the storage; each write-back is one IndexedDB
// transaction, so a tab closed during one keeps the state before it.
EM_JS(void, apex_storage_mount, (const char* dir), {
    var path = UTF8ToString(dir);
    Module.apexStorageDir = path;
    var s = Module.apexStorage = {state : 'loading', syncing : false, again : false, writes : 0, error : ""};
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        s.state = 'failed';
        s.error = String(e);
        return;
    }
    FS.syncfs(true, function(err) {
        s.state = err ? 'failed' : 'ready';
        if (err) s.error = String(err);
    });
});

// 0 still reading, 1 read, 2 failed.
EM_JS(int, apex_storage_state, (), {
    var s = Module.apexStorage;
    return !s || s.state == 'loading' ? 0 : s.state == 'ready' ? 1 : 2;
});

EM_JS(void, apex_storage_error, (char* out, int size), {
    var s = Module.apexStorage;
    stringToUTF8(s ? s.error : "", out, size);
});

EM_JS(void, apex_storage_write_back, (), {
    var s = Module.apexStorage;
    if (!s || s.state != 'ready') return;
    if (s.syncing) {
        s.again = true;
        return;
    }
    s.syncing = true;
    var done = function(err) {
        if (err) {
            s.error = String(err);
            console.error('storage: the browser did not keep the data folder (' + err + ')');
        } else {
            s.writes++;
        }
        if (s.again) {
            s.again = false;
            FS.syncfs(false, done);
        } else {
            s.syncing = false;
        }
    };
    FS.syncfs(false, done);
});

// 1 once the player has touched, clicked or typed on the page (the browser's
// own rule for starting sound), 0 before, -1 when the browser does not say.
EM_JS(int, apex_page_activated, (), {
    if (!navigator.userActivation) return -1;
    return navigator.userActivation.hasBeenActive ? 1 : 0;
});

// Tells the page the game has ended (it shows so).
EM_JS(void, apex_game_ended, (int status), {
    if (Module.onGameEnded) Module.onGameEnded(status);
});

// clang-format on

enum class Phase { Storage, Probes, Running, Ended };

const char* phaseName(Phase p) {
    switch (p) {
        case Phase::Storage:
            return "storage";
        case Phase::Probes:
            return "probes";
        case Phase::Running:
            return "running";
        case Phase::Ended:
            return "ended";
    }
    return "?";
}

constexpr std::size_t kFramesKept = 200000;

struct Page {
    EngineOptions options;
    BrowserStart start;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Uint64 startTicks = 0;
    Phase phase = Phase::Storage;
    Engine* engine = nullptr;
    std::unique_ptr<SdlInput> input;
    std::unique_ptr<FrameRenderer> frames;
    bool inputSeen = false;
    enum class Sound { Waiting, Started, Failed } sound = Sound::Waiting;
    // performance.now() when main() opened the canvas, when the game was
    // made (storage read, probes answered), and of the game's first frame drawn
    double openedMs = -1, gameMadeMs = -1, firstFrameMs = -1;
    double lastFrameStart = -1;
    std::vector<float> workMs, intervalMs;
    std::string text;  // the last answer of a hook, kept alive for the caller
};

Page* page = nullptr;

double elapsed() { return static_cast<double>(SDL_GetTicks64() - page->startTicks); }

void clearCanvas() {
    SDL_SetRenderDrawColor(page->renderer, 0, 0, 0, 255);
    SDL_RenderClear(page->renderer);
    SDL_RenderPresent(page->renderer);
}

void startGame() {
    // The page never ends: the engine stays.
    page->engine = new Engine(page->options);
    Engine& engine = *page->engine;
    engine.files().setOnChange([] { apex_storage_write_back(); });
    engine.onOpenUrl = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) std::cout << "could not open " << url << ": " << SDL_GetError() << std::endl;
    };
    // The browser's full screen, as the window's (F11, or the game's setting).
    engine.onFullscreen = [](bool on) {
        SDL_SetWindowFullscreen(page->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    };
    page->input = std::make_unique<SdlInput>(page->window, page->renderer, engine);
    page->frames = std::make_unique<FrameRenderer>(engine, page->renderer);
    page->gameMadeMs = emscripten_get_now();
    page->start.startGame(engine);
    page->phase = Phase::Running;
}

// Sound starts with the player's first touch, click or key, once the browser
// counts it as a gesture (a finger counts when it lifts), where it says so.
void startSoundAfterGesture() {
    if (page->sound != Page::Sound::Waiting || !page->inputSeen || apex_page_activated() == 0) return;
    page->sound = page->engine->audio().startDevice() ? Page::Sound::Started : Page::Sound::Failed;
}

void runGameFrame() {
    Engine& engine = *page->engine;
    SDL_Event ev;
    double ts = elapsed();
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_KEYDOWN:
                page->inputSeen = true;
                break;
            default:
                break;
        }
        page->input->handle(ev, ts);
    }
    startSoundAfterGesture();
    page->input->deliverHeldBack();
    engine.runFrame(elapsed());
    if (engine.exitRequested()) {
        // A page cannot close itself: the frames stop and the page says so.
        page->phase = Phase::Ended;
        emscripten_cancel_main_loop();
        clearCanvas();
        apex_game_ended(engine.exitCode());
        return;
    }
    page->input->deliverHeldBack();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(page->renderer, &ow, &oh);
    page->frames->draw(ow, oh);
    SDL_RenderPresent(page->renderer);
    if (page->firstFrameMs < 0) page->firstFrameMs = emscripten_get_now();
}

void frame() {
    double begin = emscripten_get_now();
    switch (page->phase) {
        case Phase::Storage: {
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {}
            int state = apex_storage_state();
            if (state == 0) {
                clearCanvas();
                return;
            }
            if (state == 2) {
                char why[256];
                apex_storage_error(why, sizeof why);
                std::cout << "storage: the browser's storage could not be read (" << why
                          << "); nothing will be kept after this page closes" << std::endl;
            }
            for (const auto& p : page->start.probes) startProbe(p.host, p.port, p.timeoutMs);
            page->phase = Phase::Probes;
            [[fallthrough]];
        }
        case Phase::Probes: {
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {}
            if (!probesAnswered()) {
                clearCanvas();
                return;
            }
            startGame();
            break;
        }
        case Phase::Running:
            runGameFrame();
            break;
        case Phase::Ended:
            return;
    }
    double end = emscripten_get_now();
    if (page->phase == Phase::Running && page->workMs.size() < kFramesKept) {
        page->workMs.push_back(static_cast<float>(end - begin));
        page->intervalMs.push_back(page->lastFrameStart < 0 ? 0.0f : static_cast<float>(begin - page->lastFrameStart));
    }
    page->lastFrameStart = begin;
}

}  // namespace

bool runBrowser(EngineOptions options, BrowserStart start, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0 &&
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    page = new Page;
    page->openedMs = emscripten_get_now();
    page->startTicks = SDL_GetTicks64();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The page's style sizes the canvas to the viewport; SDL follows it.
    page->window = SDL_CreateWindow("Apex Loop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.screenWidth,
                                    options.screenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (page->window)
        page->renderer = SDL_CreateRenderer(page->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!page->renderer) {
        error = SDL_GetError();
        return false;
    }
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(page->renderer, &pw, &ph) == 0 && pw > 0 && ph > 0) {
        options.screenWidth = pw;
        options.screenHeight = ph;
    }
    if (!TTF_WasInit()) TTF_Init();
    SDL_StopTextInput();
    // Sound waits for the player's first gesture.
    options.audioAfterGesture = true;
    page->options = std::move(options);
    page->start = std::move(start);
    apex_storage_mount(page->options.dataDir.c_str());
    emscripten_set_main_loop(&frame, 0, 0);
    return true;
}

}  // namespace plat

// ---- What the page's script reads ----------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* apexloop_dump() {
    using plat::page;
    if (!page || !page->engine) return "null";
    page->text = page->engine->dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return page->text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* apexloop_page() {
    using plat::page;
    if (!page) return "null";
    nlohmann::json j;
    j["phase"] = plat::phaseName(page->phase);
    j["frames"] = page->engine ? page->engine->frameCount() : 0;
    auto ms = [](double v) { return v < 0 ? nlohmann::json(nullptr) : nlohmann::json(v); };
    j["openedMs"] = ms(page->openedMs);
    j["gameMadeMs"] = ms(page->gameMadeMs);
    j["firstFrameMs"] = ms(page->firstFrameMs);
    const char* sound[] = {"waiting", "started", "failed"};
    j["sound"] = sound[static_cast<int>(page->sound)];
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(page->renderer, &ow, &oh);
    j["output"] = {ow, oh};
    if (page->engine) {
        plat::ContentView v = plat::ContentView::fit(page->engine->display(), ow, oh);
        j["view"] = {{"scale", v.scale},     {"offsetX", v.offsetX},   {"offsetY", v.offsetY},  {"originX", v.originX},
                     {"originY", v.originY}, {"visibleW", v.visibleW}, {"visibleH", v.visibleH}};
    }
    page->text = j.dump();
    return page->text.c_str();
}

// The display objects of a name ("name*": whose name starts so), in drawing
// order: where each stands in content coordinates, turned how far, shown or not.
EMSCRIPTEN_KEEPALIVE const char* apexloop_find(const char* pattern) {
    using plat::page;
    if (!page || !page->engine) return "[]";
    std::string want = pattern ? pattern : "";
    bool prefix = !want.empty() && want.back() == '*';
    if (prefix) want.pop_back();
    nlohmann::json out = nlohmann::json::array();
    std::function<void(const plat::DisplayObject&)> visit = [&](const plat::DisplayObject& o) {
        if (!o.isRemoved() && (prefix ? o.name.rfind(want, 0) == 0 : o.name == want)) {
            double x = 0, y = 0;
            o.worldTransform().apply(0, 0, x, y);
            out.push_back(
                {{"name", o.name}, {"x", x}, {"y", y}, {"rotation", o.rotation()}, {"visible", o.worldVisible()}});
        }
        if (o.kind() == plat::DisplayObject::Kind::Group)
            for (const auto& child : static_cast<const plat::Group&>(o).children()) visit(*child);
    };
    visit(page->engine->display().root());
    page->text = out.dump();
    return page->text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* apexloop_frames() {
    using plat::page;
    if (!page) return "null";
    nlohmann::json j = {{"workMs", page->workMs}, {"intervalMs", page->intervalMs}};
    page->workMs.clear();
    page->intervalMs.clear();
    page->text = j.dump();
    return page->text.c_str();
}

}  // extern "C"
