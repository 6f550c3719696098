#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/PhysicsBox2D.h"

namespace plat {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr float kStep = 1.0f / 60.0f;

bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// Box2D keeps a fixture's user data as an integer.
BodyHandle* handleOf(b2Fixture* f) {
    return reinterpret_cast<BodyHandle*>(f->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
}

double toRadians(double degrees) { return degrees * kPi / 180.0; }

// Did the solver move this coordinate, beyond the round-off of recomputing a
// body's origin from its centre of mass?
bool solverMoved(float now, float before) {
    return std::fabs(now - before) > 4 * FLT_EPSILON * std::max(1.0f, std::fabs(before));
}

// An angle in radians less whole turns, within half a turn either way:
// std::remainder by a turn. A step's turn is nearly always within half a turn
// already, and the remainder of such an angle is the angle itself (the
// nearest whole number of turns is 0; the remainder is exact), without the
// library call.
double withinHalfTurn(double angle) { return std::fabs(angle) < kPi ? angle : std::remainder(angle, 2 * kPi); }

// A shape moved by xf: what a body at xf would see of it.
b2PolygonShape placed(const b2PolygonShape& local, const b2Transform& xf) {
    b2PolygonShape p = local;
    for (int i = 0; i < local.m_count; ++i) {
        p.m_vertices[i] = b2Mul(xf, local.m_vertices[i]);
        p.m_normals[i] = b2Mul(xf.q, local.m_normals[i]);
    }
    p.m_centroid = b2Mul(xf, local.m_centroid);
    return p;
}

b2CircleShape placed(const b2CircleShape& local, const b2Transform& xf) {
    b2CircleShape c = local;
    c.m_p = b2Mul(xf, local.m_p);
    return c;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

struct LocalShapes {
    struct Shape {
        bool circle = false;
        b2PolygonShape polygon;
        b2CircleShape disc;
    };
    std::vector<Shape> shapes;  // one per fixture
};

BodyHandle::BodyHandle() = default;
BodyHandle::~BodyHandle() = default;

const b2Shape& BodyHandle::localShape(std::size_t i) const {
    if (!localShapes) return *fixtures.at(i)->GetShape();
    const LocalShapes::Shape& s = localShapes->shapes.at(i);
    if (s.circle) return s.disc;
    return s.polygon;
}

b2World& box2dWorld(Physics& physics) { return *physics.world_; }

const std::vector<BodyHandle*>& box2dBodies(const Physics& physics) { return physics.bodies_; }
void setStepProbe(Physics& physics, StepProbe* probe) { physics.probe_ = probe; }

// ---- Placed shapes ----------------------------------------------------------

struct PlacedShapes::Pieces {
    struct Piece {
        LocalShapes::Shape shape;  // in the object's own frame
        b2Transform xf;            // metres
        b2AABB box;
        const b2Shape& local() const {
            if (shape.circle) return shape.disc;
            return shape.polygon;
        }
    };
    std::vector<Piece> list;
    b2AABB all = [] {
        b2AABB b;
        b.lowerBound.Set(1e9f, 1e9f);
        b.upperBound.Set(-1e9f, -1e9f);
        return b;
    }();
};

PlacedShapes::PlacedShapes() : pieces_(std::make_unique<Pieces>()) {}
PlacedShapes::~PlacedShapes() = default;
PlacedShapes::PlacedShapes(PlacedShapes&&) noexcept = default;
PlacedShapes& PlacedShapes::operator=(PlacedShapes&&) noexcept = default;

void PlacedShapes::add(const DisplayObject& object, double x, double y, double rotation) {
    const BodyHandle* h = object.body();
    if (!h || !h->body) return;
    const b2Transform xf(b2Vec2(float(x / Physics::kUnitsPerMetre), float(y / Physics::kUnitsPerMetre)),
                         b2Rot(float(rotation * kRadiansPerDegree)));
    for (std::size_t i = 0; i < h->fixtures.size(); ++i) {
        const b2Shape& shape = h->localShape(i);
        Pieces::Piece piece;
        piece.xf = xf;
        piece.shape.circle = shape.GetType() == b2Shape::e_circle;
        if (piece.shape.circle)
            piece.shape.disc = static_cast<const b2CircleShape&>(shape);
        else
            piece.shape.polygon = static_cast<const b2PolygonShape&>(shape);
        for (int child = 0; child < shape.GetChildCount(); ++child) {
            shape.ComputeAABB(&piece.box, xf, child);
            pieces_->all.Combine(piece.box);
            pieces_->list.push_back(piece);
        }
    }
}

std::size_t PlacedShapes::size() const { return pieces_->list.size(); }

namespace {
PlacedShapes::Box contentBox(const b2AABB& b) {
    const double k = Physics::kUnitsPerMetre;
    return {b.lowerBound.x * k, b.lowerBound.y * k, b.upperBound.x * k, b.upperBound.y * k};
}
}  // namespace

PlacedShapes::Box PlacedShapes::bounds(std::size_t shape) const { return contentBox(pieces_->list.at(shape).box); }

PlacedShapes::Box PlacedShapes::bounds() const { return contentBox(pieces_->all); }

bool PlacedShapes::contains(std::size_t shape, double x, double y) const {
    const Pieces::Piece& p = pieces_->list.at(shape);
    return p.local().TestPoint(p.xf, b2Vec2(float(x / Physics::kUnitsPerMetre), float(y / Physics::kUnitsPerMetre)));
}

// Box2D reports contacts from inside its step; they wait here, as weak
// references, until the step is over.
struct Physics::ContactQueue : b2ContactListener {
    struct Entry {
        ContactPhase phase;
        std::weak_ptr<DisplayObject> a, b;
    };
    std::vector<Entry> entries;

    void push(b2Contact* c, ContactPhase phase) {
        BodyHandle* ha = handleOf(c->GetFixtureA());
        BodyHandle* hb = handleOf(c->GetFixtureB());
        if (!ha || !hb || !ha->object || !hb->object) return;
        entries.push_back({phase, ha->object->weak_from_this(), hb->object->weak_from_this()});
    }
    void BeginContact(b2Contact* c) override { push(c, ContactPhase::Began); }
    void EndContact(b2Contact* c) override { push(c, ContactPhase::Ended); }
};

Physics::Physics()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, 9.8f))), contacts_(std::make_unique<ContactQueue>()) {
    world_->SetContactListener(contacts_.get());
}

Physics::~Physics() {
    for (ShiftSet* set : sets_) {
        set->physics_ = nullptr;
        set->bodies_ = 0;
    }
    world_->SetContactListener(nullptr);
    for (BodyHandle* h : bodies_) {
        if (h->object) {
            h->object->body_ = nullptr;
            h->object->physics_ = nullptr;
            h->object->bodyMarkRound_ = 0;
        }
        delete h;
    }
    for (BodyHandle* h : removed_) delete h;
    bodies_.clear();
    dynamics_.clear();
    removed_.clear();
    world_.reset();
}

void Physics::setGravity(double gx, double gy) { world_->SetGravity(b2Vec2(float(gx), float(gy))); }

void Physics::gravity(double& gx, double& gy) const {
    b2Vec2 g = world_->GetGravity();
    gx = g.x;
    gy = g.y;
}

void Physics::setIterations(int position, int velocity) {
    posIters_ = std::max(1, position);
    velIters_ = std::max(1, velocity);
}

namespace {

// What Box2D works with: single precision, metres.
bool finiteAsFloat(double v) { return std::isfinite(float(v)); }
float metres(double v) { return float(v / Physics::kUnitsPerMetre); }

// The rounding of one single-precision operation.
constexpr double kFloatRounding = FLT_EPSILON / 2;

// Area, centroid and polar moment about the centroid (per unit density) of a
// fixture's shape in metres, worked out in double precision.
struct ShapeMass {
    double area = 0, cx = 0, cy = 0, inertia = 0;
};

ShapeMass massOf(const FixtureDef& f) {
    ShapeMass m;
    switch (f.shape) {
        case FixtureDef::Shape::Circle: {
            double r = f.radius / Physics::kUnitsPerMetre;
            m.area = kPi * r * r;
            m.inertia = m.area * r * r / 2;
            return m;
        }
        case FixtureDef::Shape::Box: {
            double w = f.boxWidth / Physics::kUnitsPerMetre, h = f.boxHeight / Physics::kUnitsPerMetre;
            m.area = w * h;
            m.inertia = m.area * (w * w + h * h) / 12;
            return m;
        }
        case FixtureDef::Shape::Polygon:
            break;
    }
    // Triangles from the first point, which keeps far-off outlines exact.
    const auto& p = f.points;
    const double x0 = p[0].first / Physics::kUnitsPerMetre, y0 = p[0].second / Physics::kUnitsPerMetre;
    double area = 0, sx = 0, sy = 0, polar = 0;  // polar moment about the first point
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        double ax = p[i].first / Physics::kUnitsPerMetre - x0, ay = p[i].second / Physics::kUnitsPerMetre - y0;
        double bx = p[i + 1].first / Physics::kUnitsPerMetre - x0, by = p[i + 1].second / Physics::kUnitsPerMetre - y0;
        double d = ax * by - ay * bx;
        area += d / 2;
        sx += d / 6 * (ax + bx);
        sy += d / 6 * (ay + by);
        polar += d / 12 * (ax * ax + ax * bx + bx * bx + ay * ay + ay * by + by * by);
    }
    if (area < 0) area = -area, sx = -sx, sy = -sy, polar = -polar;
    if (area <= 0) return m;
    double cx = sx / area, cy = sy / area;
    m.area = area;
    m.cx = x0 + cx;
    m.cy = y0 + cy;
    m.inertia = polar - area * (cx * cx + cy * cy);
    return m;
}

}  // namespace

bool Physics::checkFixture(const FixtureDef& f, std::string& error) {
    if (!finiteAsFloat(f.density) || !finiteAsFloat(f.friction) || !finiteAsFloat(f.bounce))
        return fail(error, "density, friction and bounce must be finite numbers");
    if (f.density < 0) return fail(error, "density must not be negative");
    // Negative friction makes the solver's mixed friction the root of a negative number.
    if (f.friction < 0 || f.bounce < 0) return fail(error, "friction and bounce must not be negative");
    const double slop = b2_linearSlop * kUnitsPerMetre;  // smallest length Box2D resolves
    switch (f.shape) {
        case FixtureDef::Shape::Circle:
            if (!std::isfinite(f.radius) || f.radius <= slop)
                return fail(error, "radius " + num(f.radius) + " is too small (must exceed " + num(slop) + ")");
            if (!std::isfinite(metres(f.radius))) return fail(error, "radius " + num(f.radius) + " is out of range");
            return true;
        case FixtureDef::Shape::Box:
            if (!std::isfinite(f.boxWidth) || !std::isfinite(f.boxHeight) || f.boxWidth <= 2 * slop ||
                f.boxHeight <= 2 * slop)
                return fail(error, "box " + num(f.boxWidth) + " x " + num(f.boxHeight) +
                                       " is too small (each side must exceed " + num(2 * slop) + ")");
            if (!std::isfinite(metres(f.boxWidth / 2)) || !std::isfinite(metres(f.boxHeight / 2)))
                return fail(error, "box " + num(f.boxWidth) + " x " + num(f.boxHeight) + " is out of range");
            return true;
        case FixtureDef::Shape::Polygon:
            break;
    }
    const auto& p = f.points;
    const std::size_t n = p.size();
    if (n < 3 || n > b2_maxPolygonVertices)
        return fail(error, "a polygon needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, not " +
                               std::to_string(n));
    for (auto& [x, y] : p)
        if (!std::isfinite(x) || !std::isfinite(y)) return fail(error, "polygon point is not a finite number");
    for (auto& [x, y] : p)
        if (!std::isfinite(metres(x)) || !std::isfinite(metres(y))) return fail(error, "polygon point is out of range");
    // Box2D welds points closer than half its slop and silently wraps the rest
    // in a hull, so anything else than a clean convex outline is refused here.
    const double weld = 0.5 * slop;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::hypot(p[i].first - p[j].first, p[i].second - p[j].second) < weld)
                return fail(error,
                            "polygon points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " coincide");
    int sign = 0;
    double turning = 0, area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p[(i + n - 1) % n];
        const auto& b = p[i];
        const auto& c = p[(i + 1) % n];
        double e1x = b.first - a.first, e1y = b.second - a.second;
        double e2x = c.first - b.first, e2y = c.second - b.second;
        double cross = e1x * e2y - e1y * e2x;
        if (cross == 0)
            return fail(error, "polygon point " + std::to_string(i + 1) + " lies on a line with its neighbours");
        int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return fail(error, "polygon is not convex at point " + std::to_string(i + 1));
        turning += std::atan2(cross, e1x * e2x + e1y * e2y);
        area2 += b.first * c.second - c.first * b.second;
    }
    // Same-signed turns that wind around twice make a star, not a convex outline.
    if (std::fabs(std::fabs(turning) - 2 * kPi) > 1e-6) return fail(error, "polygon outline crosses itself");
    double areaM2 = std::fabs(area2) / 2 / (kUnitsPerMetre * kUnitsPerMetre);
    if (areaM2 <= 1e-6) return fail(error, "polygon has no area");

    // Box2D welds, wraps and measures the outline again in single precision.
    // The outline must come through that unchanged: no points that weld as
    // floats, and no three points so nearly on one line that rounding could
    // turn them the other way (Box2D's wrapping then drops points or never
    // closes). Every turn of the wrapping and of its area sums is one such
    // cross product.
    b2Vec2 fp[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < n; ++i) fp[i].Set(metres(p[i].first), metres(p[i].second));
    const double weldM = 0.5 * b2_linearSlop * (1 + 1e-3);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::hypot(double(fp[i].x) - fp[j].x, double(fp[i].y) - fp[j].y) < weldM)
                return fail(error,
                            "polygon points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " coincide");
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            for (std::size_t c = b + 1; c < n; ++c) {
                if (b == a || c == a) continue;
                double rx = double(fp[b].x) - fp[a].x, ry = double(fp[b].y) - fp[a].y;
                double vx = double(fp[c].x) - fp[a].x, vy = double(fp[c].y) - fp[a].y;
                double cross = rx * vy - ry * vx;
                double size = std::fabs(rx * vy) + std::fabs(ry * vx);
                if (std::fabs(cross) <= 16 * kFloatRounding * size)
                    return fail(error, "polygon points " + std::to_string(std::min(a, b) + 1) + ", " +
                                           std::to_string(std::max(a, b) + 1) + " and " + std::to_string(c + 1) +
                                           " are too nearly on one line");
            }
    return true;
}

bool Physics::checkBody(const BodyDef& def, std::string& error) {
    if (def.fixtures.empty()) return fail(error, "a body needs at least one shape");
    for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
        std::string why;
        if (!checkFixture(def.fixtures[i], why)) return fail(error, "shape " + std::to_string(i + 1) + ": " + why);
    }
    if (!def.dynamic) return true;
    // A dynamic body's turning inertia: Box2D adds up each shape's about the
    // body's origin in single precision after every shape it is given, then
    // takes away the share of the centre of mass. Shapes far off for their
    // size leave only rounding behind, and Box2D stops the program.
    double mass = 0, mx = 0, my = 0, aboutOrigin = 0;
    for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
        const FixtureDef& f = def.fixtures[i];
        ShapeMass s = massOf(f);
        double m = f.density * s.area;
        mass += m;
        mx += m * s.cx;
        my += m * s.cy;
        aboutOrigin += f.density * s.inertia + m * (s.cx * s.cx + s.cy * s.cy);
        if (mass <= 0 || f.density <= 0) continue;
        double cx = mx / mass, cy = my / mass;
        double ofCentre = mass * (cx * cx + cy * cy);
        if (aboutOrigin - ofCentre <= 64 * kFloatRounding * (aboutOrigin + ofCentre))
            return fail(error, "shape " + std::to_string(i + 1) +
                                   ": the shapes lie too far from the object's centre for their size");
    }
    return true;
}

b2Body* Physics::sharedStaticBody() {
    if (!staticBody_) {
        b2BodyDef bd;  // static, at the world origin
        staticBody_ = world_->CreateBody(&bd);
    }
    return staticBody_;
}

bool Physics::addBody(DisplayObject& object, const BodyDef& def, std::string& error, FixturesChecked checked) {
    // A removed object would never give its body back.
    if (object.isRemoved()) return fail(error, "the object has been removed");
    if (checked == FixturesChecked::No && !checkBody(def, error)) return false;
    if (!finiteAsFloat((object.x_ - originX_) / kUnitsPerMetre) ||
        !finiteAsFloat((object.y_ - originY_) / kUnitsPerMetre) || !finiteAsFloat(toRadians(object.rotation_)))
        return fail(error, "the object's position or rotation is out of range");
    if (object.physics_ && object.physics_ != this) object.physics_->removeBody(object);
    removeBody(object);
    // The new body stands at the object's pose: no move waits, whatever the
    // object was marked with by a world before.
    object.bodyMarkRound_ = 0;

    auto* h = new BodyHandle;
    h->object = &object;
    h->dynamic = def.dynamic;
    object.settle();
    h->relX = object.x_ - originX_;
    h->relY = object.y_ - originY_;
    h->rotation = object.rotation_;
    const b2Transform pose(b2Vec2(float(h->relX / kUnitsPerMetre), float(h->relY / kUnitsPerMetre)),
                           b2Rot(float(toRadians(h->rotation))));
    b2Body* body;
    if (def.dynamic) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = pose.p;
        bd.angle = float(toRadians(h->rotation));
        bd.userData.pointer = reinterpret_cast<uintptr_t>(h);
        body = world_->CreateBody(&bd);
    } else {
        body = sharedStaticBody();
        h->localShapes = std::make_unique<LocalShapes>();
    }

    for (const FixtureDef& f : def.fixtures) {
        LocalShapes::Shape local;
        switch (f.shape) {
            case FixtureDef::Shape::Circle:
                local.circle = true;
                local.disc.m_radius = float(f.radius / kUnitsPerMetre);
                break;
            case FixtureDef::Shape::Box:
                local.polygon.SetAsBox(float(f.boxWidth / 2 / kUnitsPerMetre), float(f.boxHeight / 2 / kUnitsPerMetre));
                break;
            case FixtureDef::Shape::Polygon: {
                b2Vec2 pts[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < f.points.size(); ++i)
                    pts[i].Set(float(f.points[i].first / kUnitsPerMetre), float(f.points[i].second / kUnitsPerMetre));
                local.polygon.Set(pts, int32(f.points.size()));
                break;
            }
        }
        b2FixtureDef fd;
        b2PolygonShape polygon;
        b2CircleShape disc;
        if (def.dynamic) {
            fd.shape = local.circle ? static_cast<const b2Shape*>(&local.disc) : &local.polygon;
        } else if (local.circle) {
            disc = placed(local.disc, pose);
            fd.shape = &disc;
        } else {
            polygon = placed(local.polygon, pose);
            fd.shape = &polygon;
        }
        fd.density = float(f.density);
        fd.friction = float(f.friction);
        fd.restitution = float(f.bounce);
        fd.isSensor = def.sensor;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(h);
        if (f.filtered) {
            fd.filter.categoryBits = f.categoryBits;
            fd.filter.maskBits = f.maskBits;
            fd.filter.groupIndex = f.groupIndex;
        }
        h->fixtures.push_back(body->CreateFixture(&fd));
        if (h->localShapes) h->localShapes->shapes.push_back(local);
    }
    if (def.dynamic) {
        // Body flags come after the fixtures, as the templates describe them.
        body->SetFixedRotation(def.fixedRotation);
        body->SetSleepingAllowed(def.sleepingAllowed);
        body->SetBullet(def.bullet);
        h->bodyX = body->GetPosition().x;
        h->bodyY = body->GetPosition().y;
        h->bodyAngle = body->GetAngle();
        h->dynamicIndex = dynamics_.size();
        dynamics_.push_back(h);
    }
    h->body = body;
    h->index = bodies_.size();
    bodies_.push_back(h);
    object.body_ = h;
    object.physics_ = this;
    if (object.shiftSet_) joinSet(object);
    return true;
}

void Physics::removeBody(DisplayObject& object) {
    BodyHandle* h = object.body_;
    if (!h) return;
    if (object.physics_ && object.physics_ != this) {
        object.physics_->removeBody(object);
        return;
    }
    object.body_ = nullptr;
    auto unlist = [](std::vector<BodyHandle*>& list, std::size_t at, std::size_t BodyHandle::*index) {
        BodyHandle* last = list.back();
        list[at] = last;
        last->*index = at;
        list.pop_back();
    };
    unlist(bodies_, h->index, &BodyHandle::index);
    if (h->dynamic) unlist(dynamics_, h->dynamicIndex, &BodyHandle::dynamicIndex);
    if (object.shiftSet_) {
        // As if it left the set: a move the set made counts as the body's own.
        leaveSet(object);
    }
    if (object.bodyMarkRound_ == round_) {
        if (object.bodyMarkShift_ != kMovedOtherwise) --shifts_[object.bodyMarkShift_].count;
        --marked_;
    }
    object.bodyMarkRound_ = 0;
    // Contacts that were touching end here; their events join the queue and
    // are delivered with the others after the next step (or at once, when
    // this runs from a contact handler).
    if (h->dynamic) {
        if (probe_)
            for (b2Fixture* f : h->fixtures) probe_->destroyed(f);
        world_->DestroyBody(h->body);
    } else {
        // The last made first: nearest the head of the shared body's list.
        for (auto f = h->fixtures.rbegin(); f != h->fixtures.rend(); ++f) {
            if (probe_) probe_->destroyed(*f);
            h->body->DestroyFixture(*f);
        }
    }
    h->fixtures.clear();
    h->body = nullptr;
    h->object = nullptr;
    // This round's lists may still hold it.
    removed_.push_back(h);
    if (bodies_.empty()) restart();
}

// The last body has gone: the world starts afresh, as a new program's would.
// What it does with the next bodies (a track loaded again, say) then owes
// nothing to what went on in it before: neither the origin's shift nor
// Box2D's own lists, whose order decides which body of a contact comes
// first. A race driven again the same way comes out the same.
void Physics::restart() {
    const b2Vec2 gravity = world_->GetGravity();
    world_->SetContactListener(nullptr);
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(contacts_.get());
    staticBody_ = nullptr;
    originX_ = originY_ = 0;
}

void Physics::markShiftedOtherwise(DisplayObject& o, double dx, double dy) {
    adoptSetMark(o);
    if (o.bodyMarkRound_ == round_) {
        markDirty(o);
        return;
    }
    o.bodyMarkRound_ = round_;
    ++marked_;
    for (int s = 0; s < shiftCount_; ++s)
        if (shifts_[s].dx == dx && shifts_[s].dy == dy) {
            o.bodyMarkShift_ = static_cast<std::uint8_t>(s);
            ++shifts_[s].count;
            return;
        }
    if (shiftCount_ < kShiftSlots) {
        Shift& s = shifts_[shiftCount_];
        o.bodyMarkShift_ = static_cast<std::uint8_t>(shiftCount_++);
        s.dx = dx;
        s.dy = dy;
        s.count = 1;
        return;
    }
    o.bodyMarkShift_ = kMovedOtherwise;
    movedOtherwise_.push_back(o.body_);
}

void Physics::markDirty(DisplayObject& o) {
    adoptSetMark(o);
    if (o.bodyMarkRound_ == round_) {
        // Moved again: whatever shift it had, it is no longer carried by it alone.
        if (o.bodyMarkShift_ != kMovedOtherwise) {
            --shifts_[o.bodyMarkShift_].count;
            o.bodyMarkShift_ = kMovedOtherwise;
            movedOtherwise_.push_back(o.body_);
        }
        return;
    }
    o.bodyMarkRound_ = round_;
    ++marked_;
    o.bodyMarkShift_ = kMovedOtherwise;
    movedOtherwise_.push_back(o.body_);
}

// ---- Shift sets ------------------------------------------------------------------
//
// A set's shift marks the set, not each member: every member's body that
// nothing else moved this round counts as moved by that shift alone. A member
// moved on its own first is listed (early_), and the set's shift then moves it
// a second time, as translating it would; a member moved on its own after the
// set's shift takes the set's mark as its own first. So every body ends the
// round with the mark it would have had from one translate per member.

void Physics::addSet(ShiftSet& s) { sets_.push_back(&s); }

void Physics::removeSet(ShiftSet& s) { std::erase(sets_, &s); }

void Physics::adoptSetMark(DisplayObject& o) {
    if (o.bodyMarkRound_ == round_ || !o.shiftSet_ || !o.body_) return;
    ShiftSet& s = *o.shiftSet_;
    if (s.bodyMarkRound_ == round_) {
        o.bodyMarkRound_ = round_;  // counted with the set's shift already
        o.bodyMarkShift_ = s.bodyMarkShift_;
        return;
    }
    if (s.earlyRound_ != round_) {
        s.early_.clear();
        s.earlyRound_ = round_;
    }
    s.early_.push_back(&o);
}

void Physics::dropEarly(ShiftSet& s, DisplayObject& o) {
    if (s.earlyRound_ != round_) return;
    auto it = std::find(s.early_.begin(), s.early_.end(), &o);
    if (it != s.early_.end()) s.early_.erase(it);
}

void Physics::joinSet(DisplayObject& o) {
    ShiftSet& s = *o.shiftSet_;
    ++s.bodies_;
    if (o.bodyMarkRound_ == round_) {
        // Moved on its own this round: a later shift of the set moves it again.
        if (s.bodyMarkRound_ != round_) {
            if (s.earlyRound_ != round_) {
                s.early_.clear();
                s.earlyRound_ = round_;
            }
            s.early_.push_back(&o);
        }
    } else if (s.bodyMarkRound_ == round_) {
        // Not moved by the set's shift of this round, which came before it:
        // placed afresh at the sync.
        o.bodyMarkRound_ = round_;
        o.bodyMarkShift_ = kMovedOtherwise;
        ++marked_;
        movedOtherwise_.push_back(o.body_);
    }
}

void Physics::leaveSet(DisplayObject& o) {
    ShiftSet& s = *o.shiftSet_;
    if (o.bodyMarkRound_ != round_ && s.bodyMarkRound_ == round_) {
        o.bodyMarkRound_ = round_;
        o.bodyMarkShift_ = s.bodyMarkShift_;
    }
    dropEarly(s, o);
    --s.bodies_;
}

void Physics::markSetShifted(ShiftSet& s, double dx, double dy) {
    if (s.bodies_ == 0) return;
    int slot = -1;
    if (s.bodyMarkRound_ != round_) {
        for (int k = 0; k < shiftCount_ && slot < 0; ++k)
            if (shifts_[k].dx == dx && shifts_[k].dy == dy) slot = k;
        if (slot < 0 && shiftCount_ < kShiftSlots) {
            slot = shiftCount_++;
            shifts_[slot] = Shift{dx, dy, 0};
        }
    }
    if (slot < 0) {
        // Moved a second time this round, or no slot left: member by member.
        for (DisplayObject* o : s.members_)
            if (o->body_ && o->physics_ == this) markShiftedOtherwise(*o, dx, dy);
        return;
    }
    const std::size_t early = s.earlyRound_ == round_ ? s.early_.size() : 0;
    s.bodyMarkRound_ = round_;
    s.bodyMarkShift_ = static_cast<std::uint8_t>(slot);
    const std::size_t alone = s.bodies_ - early;
    shifts_[slot].count += alone;
    marked_ += alone;
    // Each early member is marked this round already, and the set's mark is
    // taken: moving it again lists nothing more here. The list keeps its room
    // for the next round (a set shifted every frame would allocate every frame).
    for (std::size_t i = 0; i < early; ++i) markShiftedOtherwise(*s.early_[i], dx, dy);
    if (early) s.early_.clear();
}

void Physics::step() {
    syncToBodies();
    if (probe_) probe_->beforeStep(*world_);
    world_->Step(kStep, velIters_, posIters_);
    if (probe_) probe_->afterStep(*world_);
    syncFromBodies();
    deliverContacts();
}

// Moves bodies to their objects' poses. When most of the world moved by one
// common shift (the camera moving the track), the shift goes into the origin
// instead: those bodies keep their Box2D pose, need not even be looked at,
// and only the rest is re-transformed. Relative placement, and so every
// contact, stays as if each body had been moved on its own.
void Physics::syncToBodies() {
    if (marked_ == 0) {
        endRound();
        return;
    }
    int best = -1;  // the shift that moved most bodies alone
    if (originShift_)
        for (int s = 0; s < shiftCount_; ++s)
            if (shifts_[s].count > 0 && (shifts_[s].dx != 0 || shifts_[s].dy != 0) &&
                (best < 0 || shifts_[s].count > shifts_[best].count))
                best = s;
    // Carrying by the origin re-transforms every body it does not carry; worth
    // it only when that is fewer than the bodies that moved.
    const bool shift = best >= 0 && bodies_.size() - shifts_[best].count < marked_;
    const double prevX = originX_, prevY = originY_;
    if (shift) {
        originX_ += shifts_[best].dx;
        originY_ += shifts_[best].dy;
    }

    // Shift slots other than the one carried hold bodies that only a walk
    // over the whole world finds; so do bodies nobody moved, which the origin
    // leaves behind. Neither happens under a camera that moves every body
    // alike, with only a few moved otherwise besides.
    bool walkAll = false;
    for (int s = 0; s < shiftCount_; ++s)
        if (shifts_[s].count > 0 && !(shift && s == best)) walkAll = true;
    if (shift && marked_ < bodies_.size()) walkAll = true;

    const auto carried = [&](const DisplayObject& o) { return shift && markedThisRound(o) && markOf(o) == best; };
    bool strandedSleeper = false;  // a body left behind by the shift that is not awake
    auto place = [&](BodyHandle* h, bool marked) {
        placeBody(h, marked, prevX, prevY);
        if (!h->dynamic || !h->body->IsAwake()) strandedSleeper = true;
    };
    if (walkAll) {
        for (BodyHandle* h : bodies_) {
            const DisplayObject& o = *h->object;
            const bool marked = markedThisRound(o);
            if (carried(o) || (!marked && !shift)) continue;
            place(h, marked);
        }
    } else {
        // Each at most once: a body joins this list on the move that first
        // makes it not carried. Removed ones have no object any more.
        for (BodyHandle* h : movedOtherwise_)
            if (h->object) place(h, true);
    }
    if (shift && strandedSleeper) {
        // Carried bodies keep their place among themselves, so whether they
        // sleep matters only for what they touch among the bodies left
        // behind: those that are awake update such contacts themselves. A
        // sleeper left behind would not, so the carried bodies wake.
        for (BodyHandle* h : dynamics_)
            if (carried(*h->object)) {
                h->body->SetAwake(true);
                if (probe_) probe_->woken(h->body);
            }
    }
    if (staticShapesMoved_) {
        // Moving the shared body onto itself refreshes its fixtures in the
        // broad-phase; only those whose shapes moved change there.
        staticBody_->SetTransform(staticBody_->GetPosition(), staticBody_->GetAngle());
        staticShapesMoved_ = false;
        if (probe_) probe_->transformed(staticBody_);
    }
    endRound();
}

// Puts one body where its object now stands, relative to the origin. A body
// whose object moved (rather than the origin under it) is woken: a sleeping
// body that is moved must still report what it now touches.
void Physics::placeBody(BodyHandle* h, bool marked, double prevOriginX, double prevOriginY) {
    const DisplayObject& o = *h->object;
    o.settle();
    const double rx = o.x_ - originX_, ry = o.y_ - originY_;
    if (rx == h->relX && ry == h->relY && o.rotation_ == h->rotation) return;
    const bool moved =
        marked && (o.x_ - prevOriginX != h->relX || o.y_ - prevOriginY != h->relY || o.rotation_ != h->rotation);
    h->relX = rx;
    h->relY = ry;
    h->rotation = o.rotation_;
    ++transforms_;
    if (!h->dynamic) {
        placeStaticShapes(h);
        return;
    }
    h->body->SetTransform(b2Vec2(float(rx / kUnitsPerMetre), float(ry / kUnitsPerMetre)),
                          float(toRadians(o.rotation_)));
    if (probe_) probe_->transformed(h->body);
    if (moved) {
        h->body->SetAwake(true);
        if (probe_) probe_->woken(h->body);
    }
    h->bodyX = h->body->GetPosition().x;
    h->bodyY = h->body->GetPosition().y;
    h->bodyAngle = h->body->GetAngle();
}

// A static object's fixtures, placed again from its own shapes (so nothing
// drifts however often it moves).
void Physics::placeStaticShapes(BodyHandle* h) {
    const b2Transform pose(b2Vec2(float(h->relX / kUnitsPerMetre), float(h->relY / kUnitsPerMetre)),
                           b2Rot(float(toRadians(h->rotation))));
    for (std::size_t i = 0; i < h->fixtures.size(); ++i) {
        const LocalShapes::Shape& local = h->localShapes->shapes[i];
        b2Shape* shape = h->fixtures[i]->GetShape();
        if (local.circle)
            *static_cast<b2CircleShape*>(shape) = placed(local.disc, pose);
        else
            *static_cast<b2PolygonShape*>(shape) = placed(local.polygon, pose);
    }
    staticShapesMoved_ = true;
}

void Physics::endRound() {
    for (int s = 0; s < shiftCount_; ++s) shifts_[s].count = 0;
    shiftCount_ = 0;
    movedOtherwise_.clear();
    marked_ = 0;
    if (++round_ == 0) {
        // After four billion rounds: no stamp may look like the new round's.
        for (BodyHandle* h : bodies_) h->object->bodyMarkRound_ = 0;
        for (ShiftSet* set : sets_) set->bodyMarkRound_ = set->earlyRound_ = 0;
        round_ = 1;
    }
    for (BodyHandle* h : removed_) delete h;
    removed_.clear();
}

// Dynamic bodies that the solver moved carry their objects along. Only the
// solver's own displacement is applied, so objects nobody pushed keep their
// exact coordinates.
void Physics::syncFromBodies() {
    for (BodyHandle* h : dynamics_) {
        b2Body* b = h->body;
        // Asleep before the step and after it: the solver moved nothing (a
        // body it wakes stays awake for a while, and one it sends to sleep
        // was awake before).
        const bool asleep = !b->IsAwake();
        if (asleep && h->asleep) continue;
        h->asleep = asleep;
        DisplayObject& o = *h->object;
        const b2Vec2& p = b->GetPosition();
        if (solverMoved(p.x, h->bodyX)) {
            double d = double(p.x - h->bodyX) * kUnitsPerMetre;
            o.settle();  // the solver's move comes after every shift so far
            o.x_ += d;
            h->relX += d;
            h->bodyX = p.x;
        }
        if (solverMoved(p.y, h->bodyY)) {
            double d = double(p.y - h->bodyY) * kUnitsPerMetre;
            o.settle();
            o.y_ += d;
            h->relY += d;
            h->bodyY = p.y;
        }
        float a = b->GetAngle();
        if (solverMoved(a, h->bodyAngle)) {
            // Box2D may wrap the angle by whole turns; the rotation keeps its count.
            double d = withinHalfTurn(double(a) - double(h->bodyAngle)) * 180.0 / kPi;
            o.rotation_ += d;
            h->rotation = o.rotation_;
            h->bodyAngle = a;
        }
    }
}

void Physics::deliverContacts() {
    auto& q = contacts_->entries;
    // Handlers may remove bodies, which queues their ended contacts: those are
    // delivered in this same pass.
    // Each entry is read before any handler runs (a handler's queued entries
    // may move the list): the two objects are held from here on.
    for (std::size_t i = 0; i < q.size(); ++i) {
        const ContactPhase phase = q[i].phase;
        auto a = q[i].a.lock();
        auto b = q[i].b.lock();
        if (!a || !b) continue;
        CollisionEvent ev{phase, a.get(), b.get()};
        a->dispatchCollision(ev);
        ev.self = b.get();
        ev.other = a.get();
        b->dispatchCollision(ev);
    }
    q.clear();
}

}  // namespace plat
