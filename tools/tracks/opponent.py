"""A model of the opponent's driving, used to lay the path points so that the
opponent, heading straight for one point after another, keeps on the road.

The opponent turns towards its next point at up to 195 degrees a second (less
below speed 50), loses speed while it turns, accelerates towards its top speed
otherwise and is slowed off the road; it counts a point on touching the
point's 256 x 256 box. Its constants grow with the race number 1..15.
"""

import math

import numpy as np

from catalogue import CAR5
from geometry import rot

CAR = np.array(CAR5, float)
FRAME = 1000.0 / 60.0


def constants(race):
    return dict(accel=90 + 10 * race, braking=70 + 15 * race, top=100 + 10 * race, steering=1.3)


def drive(points, start, on_road, race, laps=2, limit_s=400.0):
    """Runs the opponent for `laps` laps. Returns (seconds, laps done, seconds off the road,
    where it left the road: list of (index of the point it was heading for, x, y))."""
    k = constants(race)
    x, y = start
    th, v, nxt, lap, t = 0.0, 0.0, 0, 0, 0.0
    off, events, was_on = 0.0, [], True
    n = len(points)
    dt = FRAME
    while lap < laps and t < limit_s * 1000.0:
        px, py = points[nxt]
        dx, dy = px - x, py - y
        if dx or dy:
            b = math.degrees(math.atan2(dx, -dy)) % 360.0
            d1 = b - th
            d2 = d1 - 360.0 if d1 >= 0 else d1 + 360.0
            d = d1 if abs(d1) < abs(d2) else d2
            if abs(d) > 3:
                th += k['steering'] * dt * 0.003 * min(abs(v), 50.0) * (1 if d > 0 else -1)
                v -= dt * v * k['braking'] * 0.000005
        th %= 360.0
        r = math.radians(th)
        x += math.sin(r) * v * dt * 0.005
        y -= math.cos(r) * v * dt * 0.005
        if v < k['top']:
            v += 0.001 * dt * k['accel'] * (k['top'] - v) / k['top']
        if v > 5:
            v -= 0.005 * dt
        body = CAR @ rot(th).T + [x, y]
        on = on_road(x, y) or any(on_road(qx, qy) for qx, qy in body)
        if not on:
            off += dt
            if v > 0.3 * k['top']:
                v -= 0.1 * dt
            if was_on:
                events.append((nxt, x, y))
        was_on = on
        if abs(px - x) < 128 + 70 and abs(py - y) < 128 + 70:
            # the car's outline against the point's box
            if np.any((np.abs(body[:, 0] - px) <= 128) & (np.abs(body[:, 1] - py) <= 128)) or \
                    (abs(px - x) <= 128 and abs(py - y) <= 128):
                nxt += 1
                if nxt == n:
                    nxt, lap = 0, lap + 1
        t += dt
    return t / 1000.0, lap, off / 1000.0, events
