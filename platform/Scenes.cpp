/*
 * Creates scenes on first use, switches between them and destroys them, reporting each step to
 * onLifecycle. A switch calls hooks that may ask for another switch or a clean-up; those requests
 * are queued, and the outermost change works them off once its own transition is done. A scene
 * stays alive while hidden, so coming back to it shows the same object without another create.
 */
#include "platform/Scenes.h"

namespace plat {

void Scenes::registerScene(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }

Scene* Scenes::current() {
    auto it = live_.find(current_);
    return it == live_.end() ? nullptr : it->second.get();
}

Scene* Scenes::find(const std::string& name) {
    auto it = live_.find(name);
    return it == live_.end() ? nullptr : it->second.get();
}

void Scenes::change(const std::string& name) {
    if (!factories_.count(name)) return;
    if (inTransition_) {
        queued_.push_back(name);
        return;
    }
    runTransition(name);
    // Requests made during the transition run now, in order.
    while (!queued_.empty() || destroyHiddenQueued_) {
        // A waiting clean-up goes before the queued changes, so it spares the scene just shown and
        // not one still to come.
        if (destroyHiddenQueued_) {
            destroyHiddenQueued_ = false;
            destroyHiddenNow();
            continue;
        }
        std::string next = queued_.front();
        queued_.erase(queued_.begin());
        // The name is checked again, as a hook may have removed its factory since it was queued.
        if (factories_.count(next)) runTransition(next);
    }
}

void Scenes::runTransition(const std::string& name) {
    auto note = [&](const std::string& scene, const char* what) {
        if (onLifecycle) onLifecycle(scene + ":" + what);
    };
    inTransition_ = true;
    Scene* old = current();
    std::string oldName = current_;
    if (old && oldName == name) {
        // Going to the scene already shown: hide and show it again.
        note(oldName, "beforeHide");
        old->beforeHide();
        note(oldName, "afterHide");
        old->afterHide();
        // Both hide hooks have run by now; clearing this keeps the code below from calling
        // afterHide twice and from making the view invisible again.
        old = nullptr;
    } else if (old) {
        note(oldName, "beforeHide");
        old->beforeHide();
    }
    Scene* next = find(name);
    if (!next) {
        auto scene = factories_[name]();
        scene->view_ = display_.makeGroup();
        next = scene.get();
        // The view is set and the scene listed before create runs, so the hook can use view() and
        // find() can already return it.
        live_[name] = std::move(scene);
        note(name, "create");
        next->create();
    }
    next->view().visible = true;
    current_ = name;
    note(name, "beforeShow");
    next->beforeShow();
    if (old) {
        note(oldName, "afterHide");
        old->afterHide();
        // Looked up by name again, because afterHide may have removed the scene and left the old
        // pointer dangling.
        if (Scene* o = find(oldName)) o->view().visible = false;
    }
    note(name, "afterShow");
    next->afterShow();
    inTransition_ = false;
}

void Scenes::destroyHidden() {
    if (inTransition_) {
        destroyHiddenQueued_ = true;
        return;
    }
    destroyHiddenNow();
}

void Scenes::remove(const std::string& name) {
    factories_.erase(name);
    std::erase(queued_, name);
    auto it = live_.find(name);
    if (it == live_.end()) return;
    // The scene leaves the map before its hook runs, so find() no longer returns it, and the local
    // pointer keeps it alive until the end of the call.
    std::unique_ptr<Scene> scene = std::move(it->second);
    live_.erase(it);
    if (current_ == name) current_.clear();
    if (onLifecycle) onLifecycle(name + ":destroy");
    scene->destroy();
    if (scene->view_) scene->view_->destroy();
}

void Scenes::destroyHiddenNow() {
    // Names are gathered first, since erasing entries, or a destroy hook that does so, would upset
    // a loop over the map itself.
    std::vector<std::string> names;
    for (auto& [n, s] : live_)
        if (n != current_) names.push_back(n);
    for (auto& n : names) {
        auto it = live_.find(n);
        if (it == live_.end()) continue;
        std::unique_ptr<Scene> scene = std::move(it->second);
        live_.erase(it);
        if (onLifecycle) onLifecycle(n + ":destroy");
        scene->destroy();
        if (scene->view_) scene->view_->destroy();
    }
}

}  // namespace plat
