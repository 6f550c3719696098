// The window backend: an SDL window and renderer, input translated into the
// engine's touches, taps and keys, and the frame loop at 60 per second.
#include <SDL.h>
#include <SDL_ttf.h>

#include <iostream>

#include "platform/AlertView.h"
#include "platform/Backend.h"
#include "platform/Render.h"
#include "platform/SdlInput.h"

namespace plat {

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;

// The window has no dump: the console names each screen and each dialog as
// it comes up, so a player's log (and the check that drives the window from
// outside) can follow the way through the game.
class ScreenJournal {
public:
    explicit ScreenJournal(Engine& engine) : engine_(engine) {}
    void afterFrame() {
        const std::string& scene = engine_.scenes().currentName();
        if (scene != scene_) {
            scene_ = scene;
            if (!scene.empty()) engine_.log("screen: " + scene);
        }
        const Alert* top = engine_.alerts().top();
        const int id = top ? top->id : 0;
        if (id != alert_) {
            alert_ = id;
            if (top) {
                std::string buttons;
                for (const auto& b : top->buttons) buttons += (buttons.empty() ? "" : " | ") + b;
                engine_.log("dialog: " + top->title + " [" + buttons + "]");
            }
        }
    }

private:
    Engine& engine_;
    std::string scene_;
    int alert_ = 0;
};
}  // namespace

class Window {
public:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Uint64 startTicks = 0;
    bool vsync = false;

    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

void WindowDeleter::operator()(Window* window) const { delete window; }

WindowPtr openWindow(EngineOptions& options, std::string& error) {
    // Sound and gamepads are welcome, not required: the window needs video only.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // With no display SDL may still start its off-screen driver: a window
    // nobody can see is no window, unless that driver was asked for.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "SDL found only its " + driver + " video driver";
        SDL_Quit();
        return nullptr;
    }
    Uint64 start = SDL_GetTicks64();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    WindowPtr w(new Window);
    w->startTicks = start;
    w->window = SDL_CreateWindow("Apex Loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window) {
        error = SDL_GetError();
        w.reset();
        SDL_Quit();
        return nullptr;
    }
    w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
        error = SDL_GetError();
        w.reset();
        SDL_Quit();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer, &info) == 0) w->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(w->renderer, &pw, &ph) == 0 && pw > 0 && ph > 0) {
        options.screenWidth = pw;
        options.screenHeight = ph;
    }
    if (!TTF_WasInit()) TTF_Init();
    SDL_StopTextInput();
    return w;
}

int runWindow(Window& w, Engine& engine) {
    engine.onOpenUrl = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) std::cout << "could not open " << url << ": " << SDL_GetError() << std::endl;
    };
    // The game may have asked for full screen before the window loop began.
    engine.onFullscreen = [&w](bool on) { SDL_SetWindowFullscreen(w.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); };
    if (engine.fullscreen()) engine.onFullscreen(true);
    SdlInput input(w.window, w.renderer, engine);
    FrameRenderer frames(engine, w.renderer);
    ScreenJournal journal(engine);
    auto elapsed = [&] { return static_cast<double>(SDL_GetTicks64() - w.startTicks); };
    const double perfToMs = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    auto preciseMs = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) * perfToMs; };

    // Vsync paces the loop when the display runs at about 60 Hz and the
    // driver really waits; otherwise the loop sleeps to the next frame.
    bool trustVsync = false;
    if (w.vsync) {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(w.window);
        trustVsync = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 59 &&
                     mode.refresh_rate <= 61;
    }
    double nextFrame = preciseMs();
    double measureStart = nextFrame;
    int measured = 0;
    bool quit = false;

    while (!quit && !engine.exitRequested()) {
        SDL_Event ev;
        double ts = elapsed();
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT)
                quit = true;
            else
                input.handle(ev, ts);
        }
        if (quit) break;
        input.deliverHeldBack();
        engine.runFrame(elapsed());
        if (engine.exitRequested()) break;
        journal.afterFrame();
        input.deliverHeldBack();

        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
        frames.draw(ow, oh);
        SDL_RenderPresent(w.renderer);

        double now = preciseMs();
        if (trustVsync && ++measured == 30) {
            // A driver that claims vsync but returns at once would run the game fast.
            if ((now - measureStart) / 30 < kFrameMs * 0.85) trustVsync = false;
            nextFrame = now;
        }
        if (!trustVsync) {
            nextFrame += kFrameMs;
            if (nextFrame > now)
                SDL_Delay(static_cast<Uint32>(nextFrame - now));
            else if (now - nextFrame > 5 * kFrameMs)
                nextFrame = now;  // fell behind: no rush to catch up
        }
    }
    engine.onOpenUrl = nullptr;
    engine.onFullscreen = nullptr;
    return engine.exitCode();
}

void closeWindow(WindowPtr& window) {
    window.reset();
    SDL_Quit();
}

}  // namespace plat
