/*
 * Decides by plane geometry whether a car's contact with a line is a crossing in the race's
 * direction. One function turns the line's normal to agree with the racing line; the other takes
 * that direction and judges each contact event by the side the car's centre is on and the way it
 * moves, keeping an undecided contact in the passage until the next event.
 */
#include "race/Crossings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace apex::race {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;

struct V {
    double x = 0, y = 0;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double cross(V a, V b) { return a.x * b.y - a.y * b.x; }
V at(const plat::DisplayObject& o) { return {o.x(), o.y()}; }
// Heading in degrees clockwise from up, as a unit vector on the screen.
V headingVector(double degrees) { return {std::sin(degrees * kDegToRad), -std::cos(degrees * kDegToRad)}; }

double distanceToSegment(V p, V a, V b) {
    V ab = b - a;
    double l2 = dot(ab, ab);
    double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + ab.x * t - p.x, a.y + ab.y * t - p.y);
}

// Parallel segments, even overlapping ones, count as not meeting, which also keeps the divisions
// below from a zero divisor. Touching at an end point counts as meeting.
bool segmentsMeet(V a, V b, V c, V d) {
    V r = b - a, s = d - c;
    double den = cross(r, s);
    if (den == 0) return false;
    double t = cross(c - a, s) / den, u = cross(c - a, r) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

}  // namespace

DrivingDirection drivingDirectionAcross(const plat::DisplayObject& line,
                                        const std::vector<const plat::DisplayObject*>& path) {
    const V centre = at(line);
    const V normal = headingVector(line.rotation());
    const V along{-normal.y, normal.x};
    const double half = line.width * line.xScale / 2;
    const V end1{centre.x - along.x * half, centre.y - along.y * half};
    const V end2{centre.x + along.x * half, centre.y + along.y * half};
    // The stretch of the racing line that runs over the line, else the nearest.
    V stretch{0, 0};
    double nearest = std::numeric_limits<double>::infinity();
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!path[i] || !path[(i + 1) % n]) continue;
        V a = at(*path[i]), b = at(*path[(i + 1) % n]);
        // Distances are never below 0, so -1 lets the first stretch that meets the line win over
        // all others.
        double d = segmentsMeet(a, b, end1, end2) ? -1 : distanceToSegment(centre, a, b);
        if (d < nearest) {
            nearest = d;
            stretch = b - a;
        }
    }
    // With no usable stretch the dot product is 0 and the line's own normal stands.
    double sign = dot(stretch, normal) < 0 ? -1 : 1;
    return {normal.x * sign, normal.y * sign};
}

bool crossesForward(LinePassage& passage, plat::ContactPhase phase, const plat::DisplayObject& line,
                    DrivingDirection direction, const plat::DisplayObject& car, double carSpeed) {
    const V d{direction.x, direction.y};
    // Where the car's centre stands: below 0 before the line, above beyond it.
    const double side = dot(at(car) - at(line), d);
    if (phase == plat::ContactPhase::Began) {
        passage.pending = false;
        if (side >= 0) return false;
        // The speed is signed: a car turned round (dot -1) but reversing at -5 gives +5 and
        // counts.
        const double onward = carSpeed * dot(headingVector(car.rotation()), d);
        if (onward > 0) return true;
        passage.pending = true;
        return false;
    }
    // Only Ended with the centre strictly beyond the line completes a pending passage; any event
    // but a start clears it.
    const bool crossed = passage.pending && phase == plat::ContactPhase::Ended && side > 0;
    passage.pending = false;
    return crossed;
}

}  // namespace apex::race
