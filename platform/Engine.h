// The engine: one event thread, one frame loop, every platform service.
//
// Order of work inside a frame (runFrame):
//   1. input events queued since the last frame (touches, taps, keys, the
//      mouse moving), alerts and a shown advert taking them first;
//   2. network answers (HTTP poll, game-network stand-in);
//   3. timers due at the frame's time stamp, earliest first;
//   4. tweens, completions in start order;
//   5. frame handlers, in registration order;
//   6. the physics step, then its contact events;
//   7. rendering (window backend, or a `shot` in headless mode).
// Handlers may add or remove handlers and objects at any point: additions take
// effect from the next dispatch, removals at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Alerts.h"
#include "platform/Audio.h"
#include "platform/Display.h"
#include "platform/Events.h"
#include "platform/Net.h"
#include "platform/Physics.h"
#include "platform/Scenes.h"
#include "platform/Services.h"
#include "platform/Storage.h"
#include "platform/Tweens.h"

namespace plat {

struct FrameEvent {
    double time = 0;  // ms since program start
};

struct EngineOptions {
    bool headless = false;
    bool simulator = false;
    int screenWidth = 1280, screenHeight = 720;     // pixels of the (simulated) screen
    double canvasWidth = 1280, canvasHeight = 720;  // the content area, in content units
    std::string dataDir;                            // required
    std::string assetRoot = ".";                    // the folder with Images/, sounds/ and levels/
    std::map<std::string, std::string> settings;    // --set NAME=VALUE
    bool echoLog = true;                            // console lines to standard output
    bool showRuntimeErrors = true;                  // an unexpected error in a handler opens a dialog
    bool audioAfterGesture = false;                 // no sound device before Audio::startDevice (browsers)
};

// Values given with --set, read by the game's configuration.
class Settings {
public:
    explicit Settings(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    bool has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> text(const std::string& name) const;
    // Typed overrides: the value given for `name`, if any, into `target`.
    // False when it does not parse, with `target` unchanged and `error` saying so.
    bool apply(const std::string& name, bool& target, std::string& error) const;
    bool apply(const std::string& name, double& target, std::string& error) const;
    bool apply(const std::string& name, long long& target, std::string& error) const;
    bool apply(const std::string& name, int& target, std::string& error) const;
    bool apply(const std::string& name, std::string& target, std::string& error) const;
    const std::map<std::string, std::string>& all() const { return values_; }
    // For tests and tools that point the game at other data after start.
    void set(const std::string& name, std::string value) { values_[name] = std::move(value); }

private:
    std::map<std::string, std::string> values_;
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // Services.
    Display& display() { return *display_; }
    Scenes& scenes() { return *scenes_; }
    Tweens& tweens() { return tweens_; }
    Timers& timers() { return timers_; }
    Physics& physics() { return *physics_; }
    Audio& audio() { return *audio_; }
    Alerts& alerts() { return alerts_; }
    Files& files() { return *files_; }
    Store& store() { return *store_; }
    Http& http() { return *http_; }
    Ads& ads() { return *ads_; }
    Push& push() { return push_; }
    GameNet& gameNet() { return gameNet_; }
    const Settings& settings() const { return settings_; }
    Settings& settings() { return settings_; }

    // Device.
    void log(const std::string& line);  // one console line, cut after kMaxLogLine bytes
    static constexpr std::size_t kMaxLogLine = 4096;
    void requestExit(int code = 0);  // ends the program after this frame
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }
    void openUrl(const std::string& url);
    std::string environment() const { return options_.simulator ? "simulator" : "device"; }
    void hideSystemBars() {}  // nothing to hide on desktop
    bool probeTcp(const std::string& host, int port, long timeoutMs);

    // Handlers.
    ListenerId addFrameListener(std::function<void(const FrameEvent&)> fn);
    ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn);
    // Screen listeners get taps and touches that no object consumed.
    ListenerId addScreenTapListener(std::function<bool(const TapEvent&)> fn);
    ListenerId addScreenTouchListener(std::function<bool(const TouchEvent&)> fn);
    // The mouse moving over the screen with no button held (every listener hears it).
    ListenerId addPointerMoveListener(std::function<void(const PointerMoveEvent&)> fn);
    void removeListener(ListenerId id);
    void enableMultitouch(bool on) { multitouch_ = on; }
    bool multitouchEnabled() const { return multitouch_; }

    // Input as a backend (or the script) delivers it. Dispatched at once.
    void injectTouch(TouchEvent e);
    void injectTap(double x, double y);
    void injectKey(const KeyEvent& e);
    void injectPointerMove(double x, double y);

    // The frame loop.
    double now() const { return now_; }
    void runFrame(double timestamp);
    // Where frames take their time stamps from: the backend's clock, unless a
    // clock is set here. It is given the backend's time stamp and returns the
    // frame's (a recorded race played back at the times it was recorded).
    void setFrameClock(std::function<double(double)> clock) { frameClock_ = std::move(clock); }
    long frameCount() const { return frames_; }

    // Headless dump: one JSON object; game modules add their sections.
    void addDumpSection(const std::string& key, std::function<nlohmann::json()> fn);
    void removeDumpSection(const std::string& key);  // its key keeps the engine's own default, if any
    nlohmann::json dump();

    // Called after each frame's logic with the engine; the window backend draws here.
    std::function<void(Engine&)> onPresent;
    // The window backend opens web addresses in the desktop's browser.
    std::function<void(const std::string&)> onOpenUrl;

    // Full screen: the window backend follows it (and changes it on F11);
    // headless it is only remembered. `onFullscreenChanged` hears every change,
    // whoever made it.
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    std::function<void(bool)> onFullscreen;         // the backend's
    std::function<void(bool)> onFullscreenChanged;  // the game's

    // An unexpected error in a handler: a console line and, when enabled, a dialog.
    void reportRuntimeError(const std::string& what);

private:
    void emit(const std::string& line);
    void dispatchTouch(TouchEvent e);
    void dispatchTap(double x, double y);
    bool routeToOverlay(const TouchEvent* touch, const TapEvent* tap, const KeyEvent* key);

    EngineOptions options_;
    Settings settings_;
    bool fullscreen_ = false;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Scenes> scenes_;
    Tweens tweens_;
    Timers timers_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Audio> audio_;
    Alerts alerts_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Ads> ads_;
    Push push_;
    GameNet gameNet_;

    template <class Fn>
    struct Entry {
        ListenerId id;
        Fn fn;
        bool alive = true;
    };
    template <class Fn>
    struct ListenerList {
        // A deque: a listener added during a dispatch leaves the others in
        // place, so they are called where they stand, without a copy.
        std::deque<Entry<Fn>> items;
        int depth = 0;
        void compact();
    };
    ListenerList<std::function<void(const FrameEvent&)>> frameListeners_;
    ListenerList<std::function<bool(const KeyEvent&)>> keyListeners_;
    ListenerList<std::function<bool(const TapEvent&)>> screenTap_;
    ListenerList<std::function<bool(const TouchEvent&)>> screenTouch_;
    ListenerList<std::function<void(const PointerMoveEvent&)>> pointerMove_;
    ListenerId nextListener_ = 1;

    bool multitouch_ = false;
    int primaryTouch_ = 0;  // the touch that counts while multitouch is off
    std::function<double(double)> frameClock_;
    double now_ = 0;
    long frames_ = 0;
    bool exitRequested_ = false;
    int exitCode_ = 0;
    std::vector<std::string> logSinceDump_;
    std::vector<std::pair<std::string, std::function<nlohmann::json()>>> dumpSections_;
    nlohmann::json urlsOpened_ = nlohmann::json::array();
};

}  // namespace plat
