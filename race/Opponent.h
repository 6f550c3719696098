// The computer opponent: heads for its next path point, turns towards it
// losing speed while it turns, always accelerates, and is slowed off the road.
#pragma once

namespace apex::race {

struct Race;

// Bearing of (dx, dy) in degrees clockwise from straight up, in [0, 360).
// dx = dy = 0 has no bearing; callers skip the turn then.
double bearing(double dx, double dy);

// The turn from heading `theta` to bearing `b`, within ±180 degrees: the
// shorter way round, and at exactly 180 degrees either way the other way
// round from b - theta.
double turnTowards(double b, double theta);

// The frame handler. Only while "playing".
void driveOpponent(Race& race);

}  // namespace apex::race
