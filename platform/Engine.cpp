#include "platform/Engine.h"

#include <cstdlib>
#include <iostream>
#include <type_traits>

#include "platform/Numbers.h"

namespace plat {

using nlohmann::json;

// ---- Settings -----------------------------------------------------------------

std::optional<std::string> Settings::text(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

namespace {
bool badValue(const std::string& name, const std::string& value, const char* kind, std::string& error) {
    error = "--set " + name + "=" + value + ": not " + kind;
    return false;
}
}  // namespace

bool Settings::apply(const std::string& name, bool& target, std::string& error) const {
    auto v = text(name);
    if (!v) return true;
    if (*v == "true" || *v == "1")
        target = true;
    else if (*v == "false" || *v == "0")
        target = false;
    else
        return badValue(name, *v, "a boolean (true or false)", error);
    return true;
}

namespace {
template <class T>
bool applyNumber(const Settings& settings, const std::string& name, T& target, const char* kind, std::string& error) {
    auto v = settings.text(name);
    if (!v) return true;
    T d;
    if (!parseNumber(*v, d)) return badValue(name, *v, kind, error);
    target = d;
    return true;
}
}  // namespace

bool Settings::apply(const std::string& name, double& target, std::string& error) const {
    return applyNumber(*this, name, target, "a number", error);
}

bool Settings::apply(const std::string& name, long long& target, std::string& error) const {
    return applyNumber(*this, name, target, "a whole number", error);
}

bool Settings::apply(const std::string& name, int& target, std::string& error) const {
    return applyNumber(*this, name, target, "a whole number", error);
}

bool Settings::apply(const std::string& name, std::string& target, std::string&) const {
    auto v = text(name);
    if (v) target = *v;
    return true;
}

// ---- Engine -------------------------------------------------------------------

template <class Fn>
void Engine::ListenerList<Fn>::compact() {
    if (depth == 0) std::erase_if(items, [](const auto& e) { return !e.alive; });
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), settings_(options_.settings) {
    display_ = std::make_unique<Display>(options_.canvasWidth, options_.canvasHeight, options_.screenWidth,
                                         options_.screenHeight, options_.assetRoot);
    // Headless, pictures are drawn only for a shot: their pixels wait until then.
    display_->textures().setLazyPixels(options_.headless);
    scenes_ = std::make_unique<Scenes>(*display_);
    physics_ = std::make_unique<Physics>();
    display_->setPhysics(physics_.get());
    audio_ = options_.headless ? makeRecordingAudio() : makeMixerAudio(options_.assetRoot, !options_.audioAfterGesture);
    auto logFn = [this](const std::string& line) { log(line); };
    files_ = std::make_unique<Files>(options_.dataDir, logFn);
    store_ = std::make_unique<Store>(*files_, logFn);
    http_ = std::make_unique<Http>();
    ads_ = std::make_unique<Ads>(timers_, !options_.headless, logFn);
    tweens_.setErrorSink([this](const std::string& what) { reportRuntimeError(what); });
    timers_.setErrorSink([this](const std::string& what) { reportRuntimeError(what); });
}

Engine::~Engine() {
    // Objects may hold bodies: take the display down before the physics world.
    display_->root().destroy();
}

void Engine::log(const std::string& line) {
    // Lines quoting outside data (a file, an answer) are cut; the game's own
    // are far shorter.
    if (line.size() > kMaxLogLine) {
        std::size_t keep = kMaxLogLine;
        while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;  // whole characters
        emit(line.substr(0, keep) + "... (" + std::to_string(line.size()) + " bytes)");
        return;
    }
    emit(line);
}

void Engine::emit(const std::string& line) {
    if (options_.echoLog) std::cout << line << std::endl;
    if (logSinceDump_.size() < 20000) logSinceDump_.push_back(line);
}

void Engine::requestExit(int code) {
    exitRequested_ = true;
    exitCode_ = code;
}

void Engine::openUrl(const std::string& url) {
    urlsOpened_.push_back(url);
    if (onOpenUrl) onOpenUrl(url);
}

bool Engine::probeTcp(const std::string& host, int port, long timeoutMs) { return tcpProbe(host, port, timeoutMs); }

ListenerId Engine::addFrameListener(std::function<void(const FrameEvent&)> fn) {
    frameListeners_.items.push_back({nextListener_, std::move(fn), true});
    return nextListener_++;
}

ListenerId Engine::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    keyListeners_.items.push_back({nextListener_, std::move(fn), true});
    return nextListener_++;
}

ListenerId Engine::addScreenTapListener(std::function<bool(const TapEvent&)> fn) {
    screenTap_.items.push_back({nextListener_, std::move(fn), true});
    return nextListener_++;
}

ListenerId Engine::addScreenTouchListener(std::function<bool(const TouchEvent&)> fn) {
    screenTouch_.items.push_back({nextListener_, std::move(fn), true});
    return nextListener_++;
}

ListenerId Engine::addPointerMoveListener(std::function<void(const PointerMoveEvent&)> fn) {
    pointerMove_.items.push_back({nextListener_, std::move(fn), true});
    return nextListener_++;
}

void Engine::removeListener(ListenerId id) {
    auto kill = [id](auto& list) {
        for (auto& e : list.items)
            if (e.id == id) e.alive = false;
        list.compact();
    };
    kill(frameListeners_);
    kill(keyListeners_);
    kill(screenTap_);
    kill(screenTouch_);
    kill(pointerMove_);
}

namespace {
// Calls the listeners present when the dispatch began, skipping removed ones.
template <class List, class Ev>
bool callAll(List& list, const Ev& e, bool stopWhenConsumed) {
    struct Depth {
        List& l;
        Depth(List& x) : l(x) { ++l.depth; }
        ~Depth() {
            --l.depth;
            l.compact();
        }
    } depth(list);
    bool consumed = false;
    std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!list.items[i].alive) continue;
        auto& fn = list.items[i].fn;  // the items stay where they are while the list grows
        if constexpr (std::is_void_v<decltype(fn(e))>) {
            fn(e);  // heard by all, consumed by none
        } else if (fn(e)) {
            consumed = true;
            if (stopWhenConsumed) break;
        }
    }
    return consumed;
}
}  // namespace

bool Engine::routeToOverlay(const TouchEvent*, const TapEvent*, const KeyEvent* key) {
    if (alerts_.isOpen()) {
        if (key && key->key == Key::Back && key->phase == KeyPhase::Up) alerts_.answer(0);
        return true;
    }
    return false;
}

void Engine::injectTouch(TouchEvent e) {
    try {
        dispatchTouch(e);
    } catch (const std::exception& ex) {
        reportRuntimeError(ex.what());
    }
}

void Engine::dispatchTouch(TouchEvent e) {
    if (routeToOverlay(&e, nullptr, nullptr)) return;
    if (!multitouch_) {
        // One finger at a time: the touch that began first owns the screen.
        if (primaryTouch_ == 0 && e.phase == TouchPhase::Began) primaryTouch_ = e.id;
        if (e.id != primaryTouch_) return;
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) primaryTouch_ = 0;
    } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
        if (e.id == primaryTouch_) primaryTouch_ = 0;
    }
    std::vector<Obj> hits;
    display_->hitList(e.x, e.y, hits);
    for (auto& o : hits) {
        if (o->isRemoved() || o->alpha <= 0) continue;
        e.target = o.get();
        if (o->dispatchTouch(e)) return;
    }
    e.target = nullptr;
    callAll(screenTouch_, e, true);
}

void Engine::injectTap(double x, double y) {
    try {
        dispatchTap(x, y);
    } catch (const std::exception& ex) {
        reportRuntimeError(ex.what());
    }
}

void Engine::dispatchTap(double x, double y) {
    TapEvent e;
    e.x = x;
    e.y = y;
    if (routeToOverlay(nullptr, &e, nullptr)) return;
    std::vector<Obj> hits;
    display_->hitList(x, y, hits);
    for (auto& o : hits) {
        if (o->isRemoved() || o->alpha <= 0) continue;
        e.target = o.get();
        if (o->dispatchTap(e)) return;
    }
    e.target = nullptr;
    callAll(screenTap_, e, true);
}

void Engine::injectKey(const KeyEvent& e) {
    if (routeToOverlay(nullptr, nullptr, &e)) return;
    try {
        callAll(keyListeners_, e, false);
    } catch (const std::exception& ex) {
        reportRuntimeError(ex.what());
    }
}

void Engine::injectPointerMove(double x, double y) {
    PointerMoveEvent e;
    e.x = x;
    e.y = y;
    if (routeToOverlay(nullptr, nullptr, nullptr)) return;
    try {
        callAll(pointerMove_, e, false);
    } catch (const std::exception& ex) {
        reportRuntimeError(ex.what());
    }
}

void Engine::runFrame(double timestamp) {
    if (frameClock_) timestamp = frameClock_(timestamp);
    now_ = timestamp;
    ++frames_;
    http_->poll();
    gameNet_.poll();
    timers_.fire(timestamp);
    tweens_.update(timestamp);
    FrameEvent fe{timestamp};
    ++frameListeners_.depth;
    std::size_t n = frameListeners_.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!frameListeners_.items[i].alive) continue;
        try {
            frameListeners_.items[i].fn(fe);
        } catch (const std::exception& e) {
            reportRuntimeError(e.what());
        }
    }
    --frameListeners_.depth;
    frameListeners_.compact();
    physics_->step();
    audio_->update();
    if (onPresent) onPresent(*this);
}

void Engine::reportRuntimeError(const std::string& what) {
    log("runtime error: " + what);
    // One dialog at a time: a handler that fails every frame must not bury the game.
    if (options_.showRuntimeErrors && !alerts_.isOpen()) alerts_.show("Runtime error", what, {"OK"});
}

void Engine::addDumpSection(const std::string& key, std::function<json()> fn) {
    for (auto& s : dumpSections_)
        if (s.first == key) {
            s.second = std::move(fn);
            return;
        }
    dumpSections_.emplace_back(key, std::move(fn));
}

void Engine::removeDumpSection(const std::string& key) {
    std::erase_if(dumpSections_, [&](const auto& s) { return s.first == key; });
}

json Engine::dump() {
    json d = json::object();
    d["t"] = now_;
    d["scene"] = scenes_->currentName().empty() ? json(nullptr) : json(scenes_->currentName());
    d["alert"] = alerts_.dump();
    for (auto& [key, fn] : dumpSections_) d[key] = fn();
    d["log"] = logSinceDump_;
    logSinceDump_.clear();
    d["audio"] = audio_->dump();
    d["ads"] = ads_->takeCalls();
    d["push"] = push_.takeCalls();
    d["gamenet"] = gameNet_.takeCalls();
    d["http"] = http_->takeSent();
    d["urls"] = urlsOpened_;
    urlsOpened_ = json::array();
    d["displayObjects"] = display_->liveObjects();
    d["bodies"] = physics_->bodyCount();
    return d;
}

void Engine::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    fullscreen_ = on;
    if (onFullscreen) onFullscreen(on);
    if (onFullscreenChanged) onFullscreenChanged(on);
}

}  // namespace plat
