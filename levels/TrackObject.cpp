#include "levels/TrackObject.h"

#include <unordered_set>

#include "platform/Physics.h"

namespace levels {

namespace {
// Live track objects. A display object's owner is free for any game code to
// use, so it is only taken for a track object when it is one of these.
std::unordered_set<const TrackObject*>& live() {
    static std::unordered_set<const TrackObject*> set;
    return set;
}
}  // namespace

TrackObject::TrackObject() { live().insert(this); }

TrackObject::~TrackObject() {
    live().erase(this);
    if (display && display->owner == this) display->owner = nullptr;
}

TrackObject* TrackObject::of(const plat::DisplayObject* object) {
    if (!object || !object->owner) return nullptr;
    auto* t = static_cast<const TrackObject*>(object->owner);
    if (!live().count(t) || t->display.get() != object) return nullptr;
    return const_cast<TrackObject*>(t);
}

plat::ListenerId TrackObject::addCollisionListener(std::function<void(const TrackContact&)> fn) {
    // The listener dies with the display object, which goes before this record.
    return display->addCollisionListener([this, fn = std::move(fn)](const plat::CollisionEvent& e) {
        fn(TrackContact{e.phase, this, TrackObject::of(e.other), e.other});
    });
}

void TrackObject::removeBody() {
    if (physics_ && display->hasBody()) physics_->removeBody(*display);
}

}  // namespace levels
