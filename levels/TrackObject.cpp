#include "levels/TrackObject.h"

#include "platform/Physics.h"

namespace levels {

namespace {
// A display object's owner is free for any game code to use, so it is only
// taken for a track object when its kind says so.
constexpr char kTrackObjectKind = 't';
}  // namespace

TrackObject::TrackObject() = default;

TrackObject::~TrackObject() {
    if (display)
        for (plat::ListenerId id : listeners_) display->removeListener(id);
    if (display && display->owner == this) {
        display->owner = nullptr;
        display->ownerKind = nullptr;
    }
}

void TrackObject::claim() {
    display->owner = this;
    display->ownerKind = &kTrackObjectKind;
}

TrackObject* TrackObject::of(const plat::DisplayObject* object) {
    if (!object || !object->owner || object->ownerKind != &kTrackObjectKind) return nullptr;
    auto* t = static_cast<TrackObject*>(object->owner);
    return t->display.get() == object ? t : nullptr;
}

plat::ListenerId TrackObject::addCollisionListener(std::function<void(const TrackContact&)> fn) {
    plat::ListenerId id = display->addCollisionListener([this, fn = std::move(fn)](const plat::CollisionEvent& e) {
        fn(TrackContact{e.phase, this, TrackObject::of(e.other), e.other});
    });
    listeners_.push_back(id);
    return id;
}

void TrackObject::removeListener(plat::ListenerId id) {
    display->removeListener(id);
    std::erase(listeners_, id);
}

void TrackObject::removeBody() {
    if (physics_ && display->hasBody()) physics_->removeBody(*display);
}

}  // namespace levels
