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
//
// Bodies follow their object's own x, y and rotation (its place inside its
// parent group). Box2D keeps the content's handedness: y downward, and a body
// angle in radians is the object's clockwise rotation. A world whose last body
// is removed starts afresh (nothing of its past shows in what follows). Gravity is in m/s²
// (9.8 downward until set). Contact events of one step are delivered in
// Box2D's order, each to the body of fixture A first, then to B; an event is
// dropped when either object no longer exists, and an object that has been
// removed hears nothing more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;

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

    // Fixture i's shape in the object's own frame (a static object's
    // fixtures hold theirs already placed on the shared body).
    const b2Shape& localShape(std::size_t i) const;

    BodyHandle();
    ~BodyHandle();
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
    bool debugDraw() const { return debugDraw_; }

    // Adds a body to an object (replacing any it had), at the object's pose.
    // False, with nothing added, when the definition has no fixture or any
    // fixture is invalid, or the object has been removed; `error` then says
    // which and why (no console line: callers report their own data errors).
    bool addBody(DisplayObject& object, const BodyDef& def, std::string& error);
    void removeBody(DisplayObject& object);  // no body: nothing happens
    std::size_t bodyCount() const { return bodies_.size(); }
    const std::vector<BodyHandle*>& bodies() const { return bodies_; }

    // Whether addBody would accept this fixture: a polygon of 3 to 8 distinct
    // points, convex and not degenerate; a box or circle of positive size.
    static bool checkFixture(const FixtureDef& fixture, std::string& error);
    // Whether addBody would accept this definition at any pose in range:
    // every fixture, and a dynamic body's shapes close enough to its centre
    // for their size that Box2D can work out how it turns.
    static bool checkBody(const BodyDef& def, std::string& error);

    // The shared-shift shortcut is on by default; off re-transforms every
    // moved body (the plain way, kept to check the shortcut against).
    void setOriginShift(bool on) { originShift_ = on; }
    bool originShift() const { return originShift_; }
    double originX() const { return originX_; }
    double originY() const { return originY_; }
    // Bodies re-transformed by syncs so far (each one a broad-phase update).
    long transformsApplied() const { return transforms_; }

    // One step of 1/60 s, then contact delivery.
    void step();

    // Called by DisplayObject when its pose changes: moved by (dx, dy)
    // alone, or changed in any other way.
    void markShifted(DisplayObject& o, double dx, double dy) {
        // The camera moves a whole track by one shift: that case is inline.
        if (o.bodyMarkRound_ != round_ && shiftCount_ > 0 && shifts_[0].dx == dx && shifts_[0].dy == dy) {
            o.bodyMarkRound_ = round_;
            o.bodyMarkShift_ = 0;
            ++marked_;
            ++shifts_[0].count;
            return;
        }
        markShiftedOtherwise(o, dx, dy);
    }
    void markDirty(DisplayObject& o);

    b2World& world() { return *world_; }

private:
    static constexpr int kShiftSlots = 4;  // distinct shifts told apart in one round
    static constexpr std::uint8_t kMovedOtherwise = 0xFF;

    // Bodies moved in this round by one and the same shift.
    struct Shift {
        double dx = 0, dy = 0;
        std::size_t count = 0;  // bodies moved by it alone
    };

    void markShiftedOtherwise(DisplayObject& o, double dx, double dy);
    void syncToBodies();
    void placeBody(BodyHandle* h, bool marked, double prevOriginX, double prevOriginY);
    void placeStaticShapes(BodyHandle* h);
    void syncFromBodies();
    void deliverContacts();
    void endRound();
    void restart();
    b2Body* sharedStaticBody();
    struct ContactQueue;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactQueue> contacts_;
    b2Body* staticBody_ = nullptr;
    std::vector<BodyHandle*> bodies_;
    std::vector<BodyHandle*> dynamics_;
    // This round's moves: up to kShiftSlots shifts, and the bodies moved otherwise.
    std::uint32_t round_ = 1;
    std::size_t marked_ = 0;  // distinct bodies moved
    int shiftCount_ = 0;
    Shift shifts_[kShiftSlots];
    std::vector<BodyHandle*> movedOtherwise_;  // moved otherwise than by a single shift
    std::vector<BodyHandle*> removed_;         // handles removed during the round, freed at its end
    bool staticShapesMoved_ = false;
    int posIters_ = 3, velIters_ = 8;
    bool debugDraw_ = false;
    bool originShift_ = true;
    long transforms_ = 0;
    double originX_ = 0, originY_ = 0;  // content offset of the Box2D origin
};

}  // namespace plat
