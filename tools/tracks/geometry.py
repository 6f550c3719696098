"""Plane geometry of the track tool.

Screen convention throughout: x to the right, y downward, headings and
rotations in degrees clockwise, heading 0 pointing up the screen (north).
"""

import math

import numpy as np


def heading_vec(deg):
    """Unit vector of travel for a heading."""
    r = math.radians(deg)
    return np.array([math.sin(r), -math.cos(r)])


def right_vec(deg):
    """Unit vector pointing to the driver's right."""
    r = math.radians(deg)
    return np.array([math.cos(r), math.sin(r)])


def rot(deg):
    """Matrix turning a vector clockwise on screen by deg."""
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return np.array([[c, -s], [s, c]])


def norm_deg(a):
    """Angle folded into [0, 360)."""
    a = math.fmod(a, 360.0)
    return a + 360.0 if a < 0 else a


def ang_diff(a, b):
    """Signed smallest difference a - b in degrees, in (-180, 180]."""
    d = norm_deg(a - b)
    return d - 360.0 if d > 180.0 else d


def heading_of(v):
    """Heading of a vector."""
    return norm_deg(math.degrees(math.atan2(v[0], -v[1])))


class Pose:
    __slots__ = ('p', 'h')

    def __init__(self, p, h):
        self.p = np.asarray(p, dtype=float)
        self.h = float(h)

    def moved(self, dist):
        return Pose(self.p + dist * heading_vec(self.h), self.h)

    def __repr__(self):
        return 'Pose(%.1f, %.1f, %.1f)' % (self.p[0], self.p[1], self.h)


class Line:
    """Straight piece of centreline."""

    def __init__(self, start, length):
        self.start = start
        self.length = float(length)

    def at(self, s):
        return Pose(self.start.p + s * heading_vec(self.start.h), self.start.h)

    @property
    def end(self):
        return self.at(self.length)


class Arc:
    """Circular piece of centreline; turn > 0 bends right, < 0 left."""

    def __init__(self, start, radius, turn):
        self.start = start
        self.radius = float(radius)
        self.turn = float(turn)
        self.sign = 1.0 if turn > 0 else -1.0
        self.centre = start.p + self.sign * radius * right_vec(start.h)
        self.length = radius * math.radians(abs(turn))

    def at(self, s):
        h = self.start.h + self.sign * math.degrees(s / self.radius)
        return Pose(self.centre - self.sign * self.radius * right_vec(h), h)

    @property
    def end(self):
        return self.at(self.length)


class Centreline:
    """A chain of Line and Arc pieces built like a turtle walk."""

    def __init__(self, pose):
        self.prims = []
        self.pose = pose

    def line(self, length):
        p = Line(self.pose, length)
        self.prims.append(p)
        self.pose = p.end
        return self

    def arc(self, radius, turn):
        p = Arc(self.pose, radius, turn)
        self.prims.append(p)
        self.pose = p.end
        return self

    @property
    def length(self):
        return sum(p.length for p in self.prims)

    def sample(self, step):
        """Points, headings and arc lengths every ~step units, ends included."""
        pts, hs, ss = [], [], []
        s0 = 0.0
        for i, prim in enumerate(self.prims):
            n = max(1, int(math.ceil(prim.length / step)))
            for k in range(0 if i == 0 else 1, n + 1):
                s = prim.length * k / n
                q = prim.at(s)
                pts.append(q.p)
                hs.append(q.h)
                ss.append(s0 + s)
            s0 += prim.length
        return np.array(pts), np.array(hs), np.array(ss)


def band_polygons(prim, half, max_step_deg=12.0, pts_outer=6):
    """Convex polygons (<= 8 points) covering the road band of one centreline piece."""
    if isinstance(prim, Line):
        a = prim.start
        b = prim.end
        r = right_vec(a.h) * half
        return [[a.p - r, b.p - r, b.p + r, a.p + r]]
    polys = []
    n = max(1, int(math.ceil(abs(prim.turn) / max_step_deg)))
    for k in range(n):
        s0 = prim.length * k / n
        s1 = prim.length * (k + 1) / n
        outer, inner = [], []
        for j in range(pts_outer):
            s = s0 + (s1 - s0) * j / (pts_outer - 1)
            q = prim.at(s)
            # the outer side is opposite to the turn
            outer.append(q.p - prim.sign * half * right_vec(q.h))
        for s in (s1, s0):
            q = prim.at(s)
            inner.append(q.p + prim.sign * half * right_vec(q.h))
        polys.append(outer + inner)
    return polys


def polygon_area(pts):
    """Shoelace sum; positive when the points run clockwise on screen (y down)."""
    p = np.asarray(pts, dtype=float)
    x, y = p[:, 0], p[:, 1]
    return 0.5 * float(np.sum(x * np.roll(y, -1) - np.roll(x, -1) * y))


def make_clockwise(pts):
    return list(pts) if polygon_area(pts) > 0 else list(pts)[::-1]


def is_convex(pts):
    p = np.asarray(pts, dtype=float)
    n = len(p)
    sgn = 0
    for i in range(n):
        a, b, c = p[i], p[(i + 1) % n], p[(i + 2) % n]
        cr = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
        if abs(cr) < 1e-9:
            continue
        s = 1 if cr > 0 else -1
        if sgn and s != sgn:
            return False
        sgn = s
    return True


def seg_point_dist(pts, a, b):
    """Distances from points (n, 2) to segment a-b."""
    ab = b - a
    L2 = float(ab @ ab)
    if L2 < 1e-12:
        return np.linalg.norm(pts - a, axis=1)
    t = np.clip(((pts - a) @ ab) / L2, 0.0, 1.0)
    proj = a + t[:, None] * ab
    return np.linalg.norm(pts - proj, axis=1)


def polyline_dist(pts, poly):
    """Distance from each point to a polyline (open, given as (m, 2))."""
    best = np.full(len(pts), np.inf)
    for i in range(len(poly) - 1):
        best = np.minimum(best, seg_point_dist(pts, poly[i], poly[i + 1]))
    return best


def convex_overlap(a, b, margin=0.0):
    """True when two convex polygons (n, 2) come closer than margin (separating axes)."""
    a = np.asarray(a, float)
    b = np.asarray(b, float)
    for poly in (a, b):
        n = len(poly)
        for i in range(n):
            e = poly[(i + 1) % n] - poly[i]
            ax = np.array([-e[1], e[0]])
            L = np.hypot(ax[0], ax[1])
            if L < 1e-12:
                continue
            ax /= L
            pa, pb = a @ ax, b @ ax
            if pa.max() + margin <= pb.min() or pb.max() + margin <= pa.min():
                return False
    return True


def point_in_convex(p, poly):
    poly = np.asarray(poly, float)
    n = len(poly)
    sgn = 0
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        cr = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        s = 1 if cr > 0 else (-1 if cr < 0 else 0)
        if s == 0:
            continue
        if sgn and s != sgn:
            return False
        sgn = s
    return True


def box(cx, cy, w, h, deg=0.0):
    """Corners of a w x h rectangle centred at (cx, cy), turned deg clockwise."""
    pts = np.array([[-w / 2, -h / 2], [w / 2, -h / 2], [w / 2, h / 2], [-w / 2, h / 2]])
    return pts @ rot(deg).T + np.array([cx, cy])
