// One placed object of a loaded track, as the race handles it: an image (or a
// plain rectangle) on the display, usually with a body in the physics world.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Events.h"

namespace plat {
class Physics;
}

namespace levels {

struct TrackObject;

// A contact of a track object's body. `other` is the track object touched, or
// null when the other body belongs to something else (the player's car);
// `otherObject` is the display object behind the other body in either case.
struct TrackContact {
    plat::ContactPhase phase = plat::ContactPhase::Began;
    TrackObject* self = nullptr;
    TrackObject* other = nullptr;
    plat::DisplayObject* otherObject = nullptr;
};

// What the race makes of an object it touches: road slows nothing, an obstacle
// slows the car; untagged objects (lines, cars, points) only report contacts.
enum class ObjectTag { None, Road, Obstacle };

struct TrackObject {
    std::string name;                 // as in the description; "img_" + number unless looked up by name
    std::string layerName;            // "relative", "road", "objects", "enemy", "path" or "player"
    ObjectTag tag = ObjectTag::None;  // set by the race when it starts
    plat::Obj display;                // its owner points back here

    TrackObject();
    ~TrackObject();
    TrackObject(const TrackObject&) = delete;
    TrackObject& operator=(const TrackObject&) = delete;
    // Makes `display` point back here, so contacts can name this object.
    void claim();

    // Pose. Moving or turning the object moves or turns its body with it.
    double x() const { return display->x(); }
    double y() const { return display->y(); }
    double rotation() const { return display->rotation(); }
    void setPosition(double x, double y) { display->setPosition(x, y); }
    void translate(double dx, double dy) { display->translate(dx, dy); }
    void setRotation(double degrees) { display->setRotation(degrees); }

    double alpha() const { return display->alpha; }
    void setAlpha(double a) { display->alpha = a; }
    // Above every display object on the screen (objects share one parent).
    void raise() { display->raise(); }

    // Contact events of its body, each naming the other track object; they
    // stop when this record goes, even if the display object stays.
    plat::ListenerId addCollisionListener(std::function<void(const TrackContact&)> fn);
    void removeListener(plat::ListenerId id);

    bool hasBody() const { return display->hasBody(); }
    // Takes the body away and leaves the image (the blockade, once opened).
    // Safe at any time, from contact handlers too; removing twice is harmless.
    void removeBody();

    // The track object drawn by `object`, or null for anything else.
    static TrackObject* of(const plat::DisplayObject* object);

private:
    friend class LevelLoader;
    plat::Physics* physics_ = nullptr;
    std::vector<plat::ListenerId> listeners_;
};

}  // namespace levels
