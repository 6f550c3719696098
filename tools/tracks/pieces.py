"""The road pieces: their centrelines in image coordinates and their sensor outlines.

Every piece is a band of asphalt of one width (ROAD_W) laid along a centreline
of straights and arcs. The same centreline drives three things: the picture
(road_art.py), the sensor fixtures in the asset catalogue and the turtle that lays
pieces end to end into a circuit (layout.py). Image coordinates have their
origin at the image centre, x right, y down.
"""

import math

import numpy as np

from geometry import Centreline, Pose, band_polygons, make_clockwise, is_convex

ROAD_W = 291.0
HALF = ROAD_W / 2.0

# Grid piece: the straight widens from ROAD_W to GRID_W over GRID_TAPER at both ends.
GRID_W = 363.0
GRID_TAPER = 150.0

# The esses shift the road sideways by this much (to the left of travel).
ESSES_SHIFT = 670.0 - ROAD_W


class Piece:
    def __init__(self, name, size, build, label):
        self.name = name            # asset name, e.g. "3_png"
        self.file = name.replace('_png', '.png')
        self.size = size            # natural image size (w, h)
        self.label = label
        cl = build()
        # centre the band's bounding box on the image centre
        polys = [p for prim in cl.prims for p in band_polygons(prim, HALF)]
        allp = np.array([q for p in polys for q in p])
        lo, hi = allp.min(axis=0), allp.max(axis=0)
        span = hi - lo
        assert span[0] <= size[0] + 0.5 and span[1] <= size[1] + 0.5, (name, span)
        shift = -(lo + hi) / 2.0
        entry = Pose(cl.prims[0].start.p + shift, cl.prims[0].start.h)
        self.centreline = Centreline(entry)
        for prim in cl.prims:
            if hasattr(prim, 'radius'):
                self.centreline.arc(prim.radius, prim.turn)
            else:
                self.centreline.line(prim.length)
        self.entry = entry
        self.exit = self.centreline.pose
        self.length = self.centreline.length
        self.turn = sum(getattr(p, 'turn', 0.0) for p in self.centreline.prims)
        self.band_size = span

    def polygons(self):
        """Sensor outlines in image coordinates, each convex, clockwise, <= 8 points."""
        if not hasattr(self, '_polys'):
            self._polys = self._make_polygons()
            self.hull_points = np.array([q for p in self._polys for q in p])
        return self._polys

    def samples(self):
        """Centreline points every few units, entry to exit (cached)."""
        if not hasattr(self, '_samples'):
            self._samples = self.centreline.sample(4.0)
        return self._samples

    def _make_polygons(self):
        if self.name == '6_png':
            return [grid_polygon()]
        polys = []
        for prim in self.centreline.prims:
            for p in band_polygons(prim, HALF, max_step_deg=8.0):
                p = make_clockwise([(round(float(x), 2), round(float(y), 2)) for x, y in p])
                assert len(p) <= 8 and is_convex(p), self.name
                polys.append(p)
        return polys


def grid_polygon():
    L = 925.0 / 2.0
    a, b = HALF, GRID_W / 2.0
    t = GRID_TAPER
    pts = [(-L, -a), (-L + t, -b), (L - t, -b), (L, -a), (L, a), (L - t, b), (-L + t, b), (-L, a)]
    return make_clockwise(pts)


def _straight():
    return Centreline(Pose((0, 463), 0)).line(926)


def _bend30():
    # 30 degrees at radius 450, symmetric about the vertical axis
    return Centreline(Pose((0, 0), -15)).arc(450, 30)


def _wide_corner():
    # 248 straight lead, then 90 degrees right at radius 530.5
    return Centreline(Pose((0, 0), 0)).line(248).arc(530.5, 90)


def _corner():
    # 264 straight lead, then 90 degrees right at radius 400.5
    return Centreline(Pose((0, 0), 90)).line(264).arc(400.5, 90)


def _esses():
    # a flowing left-right S that moves the road over by ESSES_SHIFT along 1321
    half = math.atan2(ESSES_SHIFT, 1321.0)          # half the angle of each arc
    beta = math.degrees(2.0 * half)
    radius = 1321.0 / (2.0 * math.sin(2.0 * half))
    return Centreline(Pose((0, 0), 90)).arc(radius, -beta).arc(radius, beta)


def _grid():
    return Centreline(Pose((-462.5, 0), 90)).line(925)


PIECES = {p.name: p for p in [
    Piece('0_png', (291, 926), _straight, 'straight'),
    Piece('1_png', (315, 315), _bend30, '30 degree bend'),
    Piece('2_png', (676, 924), _wide_corner, 'wide 90 degree corner'),
    Piece('3_png', (810, 546), _corner, '90 degree corner'),
    Piece('5_png', (1321, 670), _esses, 'esses'),
    Piece('6_png', (925, 363), _grid, 'start grid straight'),
]}

ROAD_ASSETS = list(PIECES)


if __name__ == '__main__':
    for p in PIECES.values():
        print(p.name, p.size, 'band %.1f x %.1f' % tuple(p.band_size), 'len %.1f turn %g' % (p.length, p.turn),
              'entry', p.entry, 'exit', p.exit, 'polys', len(p.polygons()))
