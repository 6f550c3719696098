// Rigid-body world with Box2D semantics, in content units.
//
// Bodies belong to display objects. Setting an object's position or rotation
// moves its body; dynamic bodies moved by the solver move their object after
// the step. Contact events are collected during the step and delivered after
// it, so handlers may remove bodies and objects freely.
//
// A world whose every body shifts by the same amount in a frame (a camera that
// moves the whole track under the car) costs nothing in the broad-phase: the
// shared shift becomes an offset of the world origin and only the bodies that
// moved differently are re-transformed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

class b2World;
class b2Body;

namespace plat {

struct FixtureDef {
    enum class Shape { Polygon, Box, Circle };
    Shape shape = Shape::Box;
    std::vector<std::pair<double, double>> points;  // Polygon: up to 8, convex, content units
    double boxWidth = 0, boxHeight = 0;             // Box: centred on the object
    double radius = 0;                              // Circle
    double density = 1, friction = 0, bounce = 0;
    bool filtered = false;  // false: default filter (category 1, mask 0xFFFF, group 0)
    std::uint16_t categoryBits = 1, maskBits = 0xFFFF;
    std::int16_t groupIndex = 0;
};

struct BodyDef {
    bool dynamic = false;
    std::vector<FixtureDef> fixtures;
    bool fixedRotation = false;
    bool sleepingAllowed = true;
    bool sensor = false;  // every fixture a sensor
    bool bullet = false;
};

struct BodyHandle {
    b2Body* body = nullptr;
    DisplayObject* object = nullptr;
    double syncedX = 0, syncedY = 0, syncedRot = 0;  // object pose at last sync
    bool dirty = false;
    std::size_t index = 0;  // place in the world's body list
};

class Physics {
public:
    static constexpr double kUnitsPerMetre = 30.0;

    Physics();
    ~Physics();

    void setGravity(double gx, double gy);
    void setIterations(int position, int velocity);
    int positionIterations() const { return posIters_; }
    int velocityIterations() const { return velIters_; }
    void gravity(double& gx, double& gy) const;
    void setDebugDraw(bool on) { debugDraw_ = on; }

    // Adds a body to an object (replacing any it had). False when the
    // definition has no valid fixture (a console line is not written here:
    // callers report their own data errors).
    bool addBody(DisplayObject& object, const BodyDef& def, std::string* error = nullptr);
    void removeBody(DisplayObject& object);  // no body: nothing happens
    std::size_t bodyCount() const { return bodies_.size(); }

    // One step of 1/60 s, then contact delivery.
    void step();

    // Called by DisplayObject when its pose changes.
    void markDirty(BodyHandle* h);

    b2World& world() { return *world_; }

private:
    void syncToBodies();
    void syncFromBodies();
    void deliverContacts();
    struct ContactQueue;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactQueue> contacts_;
    std::vector<BodyHandle*> bodies_;
    int posIters_ = 3, velIters_ = 8;
    bool debugDraw_ = false;
    double originX_ = 0, originY_ = 0;  // content offset of the Box2D origin
};

}  // namespace plat
