// What one owner (the game, a service, a screen set) has registered with the
// engine: handlers, timers, dump sections and scenes. removeAll() takes every
// one of them away again, scenes first (with their destroy hooks); the
// destructor does so too. Owners whose registrations use the owner's other
// members call removeAll() first thing in their own destructor, so nothing
// they left behind can run once they are gone, whatever is destroyed after.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "platform/Scenes.h"
#include "platform/Tweens.h"

namespace plat {

class Engine;

class Registrations {
public:
    explicit Registrations(Engine& engine) : engine_(engine) {}
    ~Registrations() { removeAll(); }
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;

    // A frame, key or screen handler the engine gave this id.
    ListenerId listener(ListenerId id);
    // A one-shot timer; one that has run is simply gone.
    TimerId timer(TimerId id);
    void dumpSection(const std::string& key, std::function<nlohmann::json()> fn);
    void scene(const std::string& name, Scenes::Factory factory);
    void removeAll();

    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
    std::vector<ListenerId> listeners_;
    std::vector<TimerId> timers_;
    std::vector<std::string> dumpSections_, scenes_;
};

}  // namespace plat
