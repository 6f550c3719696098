/*
 * Passes registrations on to the engine and notes the id, key or name of each, so that removeAll
 * can undo them later. Nothing is dropped from the lists before that, so they may name timers that
 * have already run.
 */
#include "platform/Registrations.h"

#include "platform/Engine.h"

namespace plat {

ListenerId Registrations::listener(ListenerId id) {
    listeners_.push_back(id);
    return id;
}

TimerId Registrations::timer(TimerId id) {
    timers_.push_back(id);
    return id;
}

void Registrations::dumpSection(const std::string& key, std::function<nlohmann::json()> fn) {
    engine_.addDumpSection(key, std::move(fn));
    dumpSections_.push_back(key);
}

void Registrations::scene(const std::string& name, Scenes::Factory factory) {
    engine_.scenes().registerScene(name, std::move(factory));
    scenes_.push_back(name);
}

void Registrations::removeAll() {
    // A scene's destroy hook may still remove handlers and timers of its own.
    auto scenes = std::move(scenes_);
    // A moved-from vector has no promised content, so it is emptied explicitly; a second removeAll
    // then finds no old names.
    scenes_.clear();
    for (const std::string& name : scenes) engine_.scenes().remove(name);
    for (ListenerId id : listeners_) engine_.removeListener(id);
    listeners_.clear();
    for (TimerId id : timers_) engine_.timers().cancel(id);
    timers_.clear();
    for (const std::string& key : dumpSections_) engine_.removeDumpSection(key);
    dumpSections_.clear();
}

}  // namespace plat
