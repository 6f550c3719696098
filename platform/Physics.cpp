#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace plat {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kStep = 1.0f / 60.0f;
// Two moves closer than this (content units) count as the same shift. Far
// below what Box2D's single precision can resolve, far above the round-off of
// adding the same camera step to different positions.
constexpr double kSameShift = 1e-6;

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

BodyHandle* handleOf(b2Fixture* f) { return reinterpret_cast<BodyHandle*>(f->GetBody()->GetUserData().pointer); }

double toRadians(double degrees) { return degrees * kPi / 180.0; }

// Did the solver move this coordinate, beyond the round-off of recomputing a
// body's origin from its centre of mass?
bool solverMoved(float now, float before) {
    return std::fabs(now - before) > 4 * FLT_EPSILON * std::max(1.0f, std::fabs(before));
}

bool near(double a, double b) { return std::fabs(a - b) <= kSameShift; }

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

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
    world_->SetContactListener(nullptr);
    for (BodyHandle* h : bodies_) {
        if (h->object) h->object->body_ = nullptr;
        delete h;
    }
    bodies_.clear();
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

bool Physics::checkFixture(const FixtureDef& f, std::string* error) {
    if (!std::isfinite(f.density) || !std::isfinite(f.friction) || !std::isfinite(f.bounce))
        return fail(error, "density, friction and bounce must be finite numbers");
    if (f.density < 0) return fail(error, "density must not be negative");
    const double slop = b2_linearSlop * kUnitsPerMetre;  // smallest length Box2D resolves
    switch (f.shape) {
        case FixtureDef::Shape::Circle:
            if (!std::isfinite(f.radius) || f.radius <= slop)
                return fail(error, "radius " + num(f.radius) + " is too small (must exceed " + num(slop) + ")");
            return true;
        case FixtureDef::Shape::Box:
            if (!std::isfinite(f.boxWidth) || !std::isfinite(f.boxHeight) || f.boxWidth <= 2 * slop ||
                f.boxHeight <= 2 * slop)
                return fail(error, "box " + num(f.boxWidth) + " x " + num(f.boxHeight) + " is too small (each side must exceed " +
                                       num(2 * slop) + ")");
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
    // Box2D welds points closer than half its slop and silently wraps the rest
    // in a hull, so anything else than a clean convex outline is refused here.
    const double weld = 0.5 * slop;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::hypot(p[i].first - p[j].first, p[i].second - p[j].second) < weld)
                return fail(error, "polygon points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                                       " coincide");
    int sign = 0;
    double turning = 0, area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p[(i + n - 1) % n];
        const auto& b = p[i];
        const auto& c = p[(i + 1) % n];
        double e1x = b.first - a.first, e1y = b.second - a.second;
        double e2x = c.first - b.first, e2y = c.second - b.second;
        double cross = e1x * e2y - e1y * e2x;
        if (cross == 0) return fail(error, "polygon point " + std::to_string(i + 1) + " lies on a line with its neighbours");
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
    return true;
}

bool Physics::addBody(DisplayObject& object, const BodyDef& def, std::string* error) {
    // A removed object would never give its body back.
    if (object.isRemoved()) return fail(error, "the object has been removed");
    if (def.fixtures.empty()) return fail(error, "a body needs at least one shape");
    for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
        std::string why;
        if (!checkFixture(def.fixtures[i], &why)) return fail(error, "shape " + std::to_string(i + 1) + ": " + why);
    }
    if (object.physics_ && object.physics_ != this) object.physics_->removeBody(object);
    removeBody(object);

    auto* h = new BodyHandle;
    b2BodyDef bd;
    bd.type = def.dynamic ? b2_dynamicBody : b2_staticBody;
    bd.position.Set(float((object.x_ - originX_) / kUnitsPerMetre), float((object.y_ - originY_) / kUnitsPerMetre));
    bd.angle = float(toRadians(object.rotation_));
    bd.userData.pointer = reinterpret_cast<uintptr_t>(h);
    b2Body* body = world_->CreateBody(&bd);

    for (const FixtureDef& f : def.fixtures) {
        b2PolygonShape polygon;
        b2CircleShape circle;
        b2FixtureDef fd;
        switch (f.shape) {
            case FixtureDef::Shape::Circle:
                circle.m_radius = float(f.radius / kUnitsPerMetre);
                fd.shape = &circle;
                break;
            case FixtureDef::Shape::Box:
                polygon.SetAsBox(float(f.boxWidth / 2 / kUnitsPerMetre), float(f.boxHeight / 2 / kUnitsPerMetre));
                fd.shape = &polygon;
                break;
            case FixtureDef::Shape::Polygon: {
                b2Vec2 pts[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < f.points.size(); ++i)
                    pts[i].Set(float(f.points[i].first / kUnitsPerMetre), float(f.points[i].second / kUnitsPerMetre));
                polygon.Set(pts, int32(f.points.size()));
                fd.shape = &polygon;
                break;
            }
        }
        fd.density = float(f.density);
        fd.friction = float(f.friction);
        fd.restitution = float(f.bounce);
        if (f.filtered) {
            fd.filter.categoryBits = f.categoryBits;
            fd.filter.maskBits = f.maskBits;
            fd.filter.groupIndex = f.groupIndex;
        }
        body->CreateFixture(&fd);
    }
    // Body flags come after the fixtures, as the templates describe them.
    body->SetFixedRotation(def.fixedRotation);
    body->SetSleepingAllowed(def.sleepingAllowed);
    if (def.sensor)
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
    body->SetBullet(def.bullet);

    h->body = body;
    h->object = &object;
    h->syncedX = object.x_;
    h->syncedY = object.y_;
    h->syncedRot = object.rotation_;
    h->bodyX = body->GetPosition().x;
    h->bodyY = body->GetPosition().y;
    h->bodyAngle = body->GetAngle();
    h->index = bodies_.size();
    bodies_.push_back(h);
    object.body_ = h;
    object.physics_ = this;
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
    BodyHandle* last = bodies_.back();
    bodies_[h->index] = last;
    last->index = h->index;
    bodies_.pop_back();
    if (h->dirty) --dirtyCount_;
    // Contacts that were touching end here; their events join the queue and
    // are delivered with the others after the next step (or at once, when
    // this runs from a contact handler).
    world_->DestroyBody(h->body);
    delete h;
}

void Physics::markDirty(BodyHandle* h) {
    if (h && !h->dirty) {
        h->dirty = true;
        ++dirtyCount_;
    }
}

void Physics::step() {
    syncToBodies();
    world_->Step(kStep, velIters_, posIters_);
    syncFromBodies();
    deliverContacts();
}

// Moves bodies to their objects' poses. When most of the world moved by one
// common shift (the camera moving the track), the shift goes into the origin
// instead: those bodies keep their Box2D pose and only the rest is
// re-transformed. Relative placement, and so every contact, stays as if each
// body had been moved on its own.
void Physics::syncToBodies() {
    if (dirtyCount_ == 0) return;

    auto deltaOf = [](const BodyHandle* h, double& dx, double& dy) {
        const DisplayObject& o = *h->object;
        dx = o.x_ - h->syncedX;
        dy = o.y_ - h->syncedY;
        return o.rotation_ == h->syncedRot;  // false: turned, never part of a shift
    };
    auto movedOf = [](const BodyHandle* h) {
        const DisplayObject& o = *h->object;
        return h->dirty && (o.x_ != h->syncedX || o.y_ != h->syncedY || o.rotation_ != h->syncedRot);
    };

    bool shift = false;
    double sx = 0, sy = 0;
    if (originShift_) {
        // The majority move (Boyer-Moore vote), then whether using it saves work.
        std::size_t votes = 0;
        for (const BodyHandle* h : bodies_) {
            double dx, dy;
            bool still = deltaOf(h, dx, dy);
            if (votes == 0 && still) {
                sx = dx;
                sy = dy;
                votes = 1;
            } else if (still && near(dx, sx) && near(dy, sy)) {
                ++votes;
            } else if (votes > 0) {
                --votes;
            }
        }
        if (votes > 0 && (!near(sx, 0) || !near(sy, 0))) {
            std::size_t carried = 0, moved = 0;
            for (const BodyHandle* h : bodies_) {
                double dx, dy;
                if (deltaOf(h, dx, dy) && near(dx, sx) && near(dy, sy)) ++carried;
                if (movedOf(h)) ++moved;
            }
            shift = bodies_.size() - carried < moved;
        }
    }
    bool strandedSleeper = false;  // a body left behind by the shift that is not awake
    if (shift) {
        originX_ += sx;
        originY_ += sy;
        for (const BodyHandle* h : bodies_) {
            double dx, dy;
            bool carried = deltaOf(h, dx, dy) && near(dx, sx) && near(dy, sy);
            if (!carried && !h->body->IsAwake()) {
                strandedSleeper = true;
                break;
            }
        }
    }

    for (BodyHandle* h : bodies_) {
        DisplayObject& o = *h->object;
        bool moved = movedOf(h);
        h->dirty = false;
        double dx, dy;
        if (shift && deltaOf(h, dx, dy) && near(dx, sx) && near(dy, sy)) {
            // Carried by the origin. What the body stands for moves by the
            // shift itself, so any round-off left over is caught next time.
            // Moving it would wake it. Its place among the other carried bodies
            // is unchanged, so being awake matters only for what it touches
            // among the bodies left behind: when all of those are awake they
            // update those contacts themselves, and the carried body may
            // sleep on (a track full of resting bodies then costs nothing).
            h->syncedX += sx;
            h->syncedY += sy;
            if (moved && strandedSleeper) h->body->SetAwake(true);
            continue;
        }
        if (!shift && !moved) continue;
        h->body->SetTransform(
            b2Vec2(float((o.x_ - originX_) / kUnitsPerMetre), float((o.y_ - originY_) / kUnitsPerMetre)),
            float(toRadians(o.rotation_)));
        ++transforms_;
        // A sleeping body that is moved must still report what it now touches.
        if (moved) h->body->SetAwake(true);
        h->syncedX = o.x_;
        h->syncedY = o.y_;
        h->syncedRot = o.rotation_;
        h->bodyX = h->body->GetPosition().x;
        h->bodyY = h->body->GetPosition().y;
        h->bodyAngle = h->body->GetAngle();
    }
    dirtyCount_ = 0;
}

// Dynamic bodies that the solver moved carry their objects along. Only the
// solver's own displacement is applied, so objects nobody pushed keep their
// exact coordinates.
void Physics::syncFromBodies() {
    for (BodyHandle* h : bodies_) {
        b2Body* b = h->body;
        if (b->GetType() != b2_dynamicBody) continue;
        DisplayObject& o = *h->object;
        const b2Vec2& p = b->GetPosition();
        if (solverMoved(p.x, h->bodyX)) {
            double d = double(p.x - h->bodyX) * kUnitsPerMetre;
            o.x_ += d;
            h->syncedX += d;
            h->bodyX = p.x;
        }
        if (solverMoved(p.y, h->bodyY)) {
            double d = double(p.y - h->bodyY) * kUnitsPerMetre;
            o.y_ += d;
            h->syncedY += d;
            h->bodyY = p.y;
        }
        float a = b->GetAngle();
        if (solverMoved(a, h->bodyAngle)) {
            // Box2D may wrap the angle by whole turns; the rotation keeps its count.
            double d = std::remainder(double(a) - double(h->bodyAngle), 2 * kPi) * 180.0 / kPi;
            o.rotation_ += d;
            h->syncedRot = o.rotation_;
            h->bodyAngle = a;
        }
    }
}

void Physics::deliverContacts() {
    auto& q = contacts_->entries;
    // Handlers may remove bodies, which queues their ended contacts: those are
    // delivered in this same pass.
    for (std::size_t i = 0; i < q.size(); ++i) {
        ContactQueue::Entry e = q[i];
        auto a = e.a.lock();
        auto b = e.b.lock();
        if (!a || !b) continue;
        CollisionEvent ev{e.phase, a.get(), b.get()};
        a->dispatchCollision(ev);
        ev.self = b.get();
        ev.other = a.get();
        b->dispatchCollision(ev);
    }
    q.clear();
}

}  // namespace plat
