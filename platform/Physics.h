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

// An object's body: what the physics keeps of it is its own affair (see
// platform/PhysicsBox2D.h); game code only asks whether an object has one.
struct BodyHandle;
struct StepProbe;  // see platform/PhysicsBox2D.h

// The shapes of chosen bodies, each placed where the caller says rather than
// where its object stands now, kept for point tests: a map of where a track's
// road lies, made once, whatever the camera does to the track afterwards. The
// shapes are copies, so the bodies may go meanwhile. Content units, degrees.
class PlacedShapes {
public:
    // Content units; the box of a shape holds a thin skin around it, as the
    // physics' own broad-phase boxes do.
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    PlacedShapes();
    ~PlacedShapes();
    PlacedShapes(PlacedShapes&&) noexcept;
    PlacedShapes& operator=(PlacedShapes&&) noexcept;

    // Adds the shapes of `object`'s body as they would stand with the object
    // at (x, y), turned by `rotation`; an object without a body adds none.
    void add(const DisplayObject& object, double x, double y, double rotation);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Box bounds(std::size_t shape) const;
    Box bounds() const;  // around every shape; meaningless when empty
    bool contains(std::size_t shape, double x, double y) const;

private:
    struct Pieces;
    std::unique_ptr<Pieces> pieces_;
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
    // FixturesChecked::Yes: the definition has passed checkBody already (a
    // track's loader checks each asset's body once, not once an object).
    enum class FixturesChecked { No, Yes };
    bool addBody(DisplayObject& object, const BodyDef& def, std::string& error,
                 FixturesChecked checked = FixturesChecked::No);
    void removeBody(DisplayObject& object);  // no body: nothing happens
    std::size_t bodyCount() const { return bodies_.size(); }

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
        if (o.bodyMarkRound_ != round_ && !o.shiftSet_ && shiftCount_ > 0 && shifts_[0].dx == dx &&
            shifts_[0].dy == dy) {
            o.bodyMarkRound_ = round_;
            o.bodyMarkShift_ = 0;
            ++marked_;
            ++shifts_[0].count;
            return;
        }
        markShiftedOtherwise(o, dx, dy);
    }
    void markDirty(DisplayObject& o);

    // Shift sets (Display.h): a set's shift is noted once for every member's
    // body, as if each had been translated by it on its own.
    void markSetShifted(ShiftSet& s, double dx, double dy);
    void addSet(ShiftSet& s);
    void removeSet(ShiftSet& s);
    void joinSet(DisplayObject& o);   // a member with a body of this world joined
    void leaveSet(DisplayObject& o);  // ... and leaves

private:
    friend b2World& box2dWorld(Physics& physics);
    friend const std::vector<BodyHandle*>& box2dBodies(const Physics& physics);
    friend void setStepProbe(Physics& physics, StepProbe* probe);

    static constexpr int kShiftSlots = 4;  // distinct shifts told apart in one round
    static constexpr std::uint8_t kMovedOtherwise = 0xFF;

    // Bodies moved in this round by one and the same shift.
    struct Shift {
        double dx = 0, dy = 0;
        std::size_t count = 0;  // bodies moved by it alone
    };

    void markShiftedOtherwise(DisplayObject& o, double dx, double dy);
    // This round's move of a body: its own mark, or its set's shift when the
    // set moved it and nothing else did.
    bool markedThisRound(const DisplayObject& o) const {
        return o.bodyMarkRound_ == round_ || (o.shiftSet_ && o.shiftSet_->bodyMarkRound_ == round_);
    }
    std::uint8_t markOf(const DisplayObject& o) const {
        return o.bodyMarkRound_ == round_ ? o.bodyMarkShift_ : o.shiftSet_->bodyMarkShift_;
    }
    void adoptSetMark(DisplayObject& o);
    void dropEarly(ShiftSet& s, DisplayObject& o);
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
    std::vector<ShiftSet*> sets_;
    bool staticShapesMoved_ = false;
    int posIters_ = 3, velIters_ = 8;
    bool debugDraw_ = false;
    bool originShift_ = true;
    long transforms_ = 0;
    double originX_ = 0, originY_ = 0;  // content offset of the Box2D origin
    StepProbe* probe_ = nullptr;
};

}  // namespace plat
