// Scenes reached by name, each with create, show, hide and destroy, and its
// own answer to the device's back key.
//
// change(name) from outside a transition runs at once, in this order:
//   old.beforeHide, [new.create], new.beforeShow, old.afterHide, new.afterShow.
// A request made during a transition runs when it ends. destroyHidden() destroys
// every scene that is not the current one; asked for during a transition it
// runs when the transition ends. remove(name) forgets a scene altogether: its
// factory goes and a live scene is destroyed at once (destroy, no hide hooks),
// the current one too, leaving no current scene; for owners that are going.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace plat {

class Scene {
public:
    virtual ~Scene() = default;
    virtual void create() {}
    virtual void beforeShow() {}
    virtual void afterShow() {}
    virtual void beforeHide() {}
    virtual void afterHide() {}
    virtual void destroy() {}
    // The back key released while this scene is shown (and no overlay is open).
    virtual void onBackKey() {}
    Group& view() { return *view_; }
    GroupPtr viewPtr() { return view_; }

private:
    friend class Scenes;
    GroupPtr view_;
};

class Scenes {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    explicit Scenes(Display& display) : display_(display) {}
    void registerScene(const std::string& name, Factory factory);
    void change(const std::string& name);
    void destroyHidden();
    void remove(const std::string& name);
    const std::string& currentName() const { return current_; }  // "" before the first
    Scene* current();
    Scene* find(const std::string& name);  // an existing (created) scene or null
    bool exists(const std::string& name) const { return live_.count(name) > 0; }
    // Life-cycle calls so far, e.g. "tracks:hide:will", for tests and the log.
    std::function<void(const std::string&)> onLifecycle;

private:
    void runTransition(const std::string& name);
    void destroyHiddenNow();
    Display& display_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> live_;
    std::string current_;
    bool inTransition_ = false;
    std::vector<std::string> queued_;
    bool destroyHiddenQueued_ = false;
};

}  // namespace plat
