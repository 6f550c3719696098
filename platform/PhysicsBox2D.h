// The Box2D side of the physics layer: what a body handle holds, and the
// Box2D world behind a Physics. For the platform itself, and for the tests
// and benchmarks that look at Box2D's own view of a world (they link Box2D
// themselves); game code has no use for it, and the build gives game code no
// Box2D headers to use it with.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Physics.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;

namespace plat {

struct LocalShapes;

// An object's body. Static objects all share one Box2D body of the world,
// each holding its own fixtures on it: a track is mostly static pieces, and
// Box2D walks every body of the world several times a step, asleep or not.
struct BodyHandle {
    b2Body* body = nullptr;            // for a static object: the world's shared static body
    std::vector<b2Fixture*> fixtures;  // this object's own, in the order they were made
    DisplayObject* object = nullptr;
    bool dynamic = false;
    // The object pose the body stands for, less the world origin: a body
    // carried along with the origin needs no update at all.
    double relX = 0, relY = 0, rotation = 0;
    float bodyX = 0, bodyY = 0, bodyAngle = 0;  // Box2D pose when last synced (dynamic bodies)
    std::unique_ptr<LocalShapes> localShapes;   // static: the shapes in the object's own frame
    std::size_t index = 0;                      // place in the world's body list
    std::size_t dynamicIndex = 0;               // place in the list of dynamic bodies
    bool asleep = false;                        // dynamic: asleep after the last step

    // Fixture i's shape in the object's own frame (a static object's
    // fixtures hold theirs already placed on the shared body).
    const b2Shape& localShape(std::size_t i) const;

    BodyHandle();
    ~BodyHandle();
};

// The Box2D world behind `physics`, and every body handle in the world.
b2World& box2dWorld(Physics& physics);
const std::vector<BodyHandle*>& box2dBodies(const Physics& physics);

// For the benchmarks, which step an exact copy of the world beside the game:
// told of every body the sync moves or wakes in Box2D, of every fixture
// taken away, and of every step.
struct StepProbe {
    virtual ~StepProbe() = default;
    virtual void transformed(b2Body*) {}
    virtual void woken(b2Body*) {}
    virtual void destroyed(b2Fixture*) {}
    virtual void beforeStep(b2World&) {}
    virtual void afterStep(b2World&) {}
};
// `probe` (or nullptr) hears every step of `physics` from now on.
void setStepProbe(Physics& physics, StepProbe* probe);

}  // namespace plat
