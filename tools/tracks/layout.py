"""Lays a circuit out of road pieces from its hand-written definition.

A circuit is a turtle walk that starts where the last corner hands over to the
start straight, heading north. Tokens:

    ('S', n, length)        n straights ("0_png") covering `length` of centreline;
                            the length is a target the closure solver may change,
                            unless the token carries fixed=True
    ('B', +1 | -1)          30 degree bend, right (+1) or left (-1)
    ('W', +1 | -1)          wide 90 degree corner
    ('C', +1 | -1)          90 degree corner
    ('V',)                  esses: a left-right S that moves the road to the left
    ('G',)                  the start grid straight ("6_png")
    ('K', degrees)          a slight kink between two straights (no piece): the
                            straights either side overlap by 2 x KINK_OVERLAP

Curved pieces overlap the piece after them by JOINT units along the road; the
straights of a run share out the run's length with even overlaps. The solver
stretches or shortens the free straight runs (least change, relative to their
targets) until the walk closes on itself.
"""

import numpy as np

from geometry import Pose, heading_vec, norm_deg, rot
from pieces import PIECES

JOINT = 20.0              # overlap of a curved piece with the next piece
KINK_OVERLAP = 45.0       # how far each straight runs on past a kink
MIN_OVERLAP = 20.0        # least overlap of two straights in one run
MAX_OVERLAP = 700.0       # most overlap of two straights in one run
SINGLE_SLACK = 70.0       # how much a lone straight between two curves may shrink its gap

CURVES = {'B': '1_png', 'W': '2_png', 'C': '3_png', 'V': '5_png', 'G': '6_png'}


class Placed:
    """One road piece in the world."""

    def __init__(self, asset, centre, rotation, scale=(1.0, 1.0)):
        self.asset = asset
        self.centre = np.asarray(centre, float)
        self.rotation = int(round(rotation))
        assert abs(rotation - self.rotation) < 1e-6, rotation
        self.scale = scale

    def world(self, pts):
        pts = np.asarray(pts, float) * np.array(self.scale)
        return pts @ rot(self.rotation).T + self.centre


def _place_curve(asset, pose, direction, scale=(1.0, 1.0)):
    """Places a curved piece so the walk enters it at pose; returns (placed, exit pose, prims)."""
    piece = PIECES[asset]
    sc = np.array(scale)
    if direction * piece.turn >= 0 or piece.turn == 0:
        a, b = piece.entry, piece.exit
        r = pose.h - a.h
        forward = True
    else:
        a, b = piece.exit, piece.entry
        r = pose.h - (a.h + 180.0)
        forward = False
    r = norm_deg(round(r, 6))
    R = rot(r)
    centre = pose.p - R @ (a.p * sc)
    placed = Placed(asset, centre, r, scale)
    end_p = R @ (b.p * sc) + centre
    end_h = norm_deg(b.h + r) if forward else norm_deg(b.h + 180.0 + r)
    # centreline in the world, in the driving direction
    pts, hs, ss = piece.samples()
    if not forward:
        pts, hs = pts[::-1], hs[::-1] + 180.0
    wpts = (pts * sc) @ R.T + centre
    return placed, Pose(end_p, end_h), wpts


class Layout:
    def __init__(self, tokens, scaled=None):
        self.tokens = tokens
        self.scaled = scaled or {}   # token index -> (sx, sy)
        self.runs = [i for i, t in enumerate(tokens) if t[0] == 'S']

    def walk(self, lengths):
        """Places everything for the given run lengths. Returns pieces, end pose, centreline points."""
        pose = Pose((0.0, 0.0), 0.0)
        pieces, line = [], []
        prev_curve = JOINT if self.tokens[-1][0] not in ('S', 'K') else 0.0
        for i, tok in enumerate(self.tokens):
            kind = tok[0]
            if kind == 'S':
                n, L = tok[1], lengths[i]
                total = L + self._ext(i)
                sc = self.scaled.get(i)
                lens = [926.0 * (sc[1] if (sc and k == 0) else 1.0) for k in range(n)]
                if n == 1:
                    starts = [(total - lens[0]) / 2.0]
                else:
                    last = total - lens[-1]
                    starts = [last * k / (n - 1) for k in range(n)]
                for k in range(n):
                    c = pose.p + (starts[k] + lens[k] / 2.0) * heading_vec(pose.h)
                    pieces.append(Placed('0_png', c, pose.h, sc if (sc and k == 0) else (1.0, 1.0)))
                end = pose.moved(L)
                start = pose.p + (prev_curve if prev_curve else 0.0) * heading_vec(pose.h)
                t = np.linspace(0, 1, max(2, int(L / 25)))[1:, None]
                line.append(start + (end.p - start) * t)
                pose = end
                prev_curve = False
            elif kind == 'K':
                pose = Pose(pose.p, pose.h + tok[1]).moved(-KINK_OVERLAP)
                prev_curve = KINK_OVERLAP
            else:
                asset = CURVES[kind]
                direction = tok[1] if len(tok) > 1 else 1
                placed, end, wpts = _place_curve(asset, pose, direction, self.scaled.get(i, (1.0, 1.0)))
                pieces.append(placed)
                # skip the part that lies on top of the previous curve's last JOINT units
                d = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(wpts, axis=0), axis=1))])
                keep = d >= (prev_curve if prev_curve else 0.0) + 1e-6
                line.append(wpts[keep])
                pose = end.moved(-JOINT)
                prev_curve = JOINT
        # closing: the walk ends JOINT back from the last exit, where it began
        line = np.concatenate(line)
        if len(line) > 1 and np.linalg.norm(line[-1] - line[0]) < 1e-3:
            line = line[:-1]
        return pieces, pose, line

    def _ext(self, i):
        """How far the last straight of run i reaches into what follows it."""
        nxt = self.tokens[(i + 1) % len(self.tokens)][0]
        return KINK_OVERLAP if nxt == 'K' else (0.0 if nxt == 'S' else JOINT)

    def bounds(self, i):
        tok = self.tokens[i]
        n = tok[1]
        extra = self._ext(i)
        if n == 1:
            # a lone straight may overlap its neighbours a little more to fit the gap
            L = 926.0 - extra
            return L - SINGLE_SLACK, L
        return (926.0 - extra + (n - 1) * (926.0 - MAX_OVERLAP),
                926.0 - extra + (n - 1) * (926.0 - MIN_OVERLAP))

    def measure(self, lengths):
        """Closure error (x, y), road extent (w, h) and centreline length for given run lengths."""
        pieces, end, line = self.walk(lengths)
        pts = []
        for p in pieces:
            PIECES[p.asset].polygons()
            pts.append(p.world(PIECES[p.asset].hull_points))
        pts = np.concatenate(pts)
        span = pts.max(axis=0) - pts.min(axis=0)
        length = float(np.linalg.norm(np.diff(np.vstack([line, line[:1]]), axis=0), axis=1).sum())
        return np.array([end.p[0], end.p[1], span[0], span[1], length])

    def solve(self, extent=None, length=None):
        """Run lengths that close the loop and, when asked, give the road that extent
        (w, h) and the centreline that length: the least change of the free runs
        relative to their targets, within the runs' bounds."""
        L = {i: float(self.tokens[i][2]) for i in self.runs}
        for i in self.runs:
            lo, hi = self.bounds(i)
            if not lo - 1e-6 <= L[i] <= hi + 1e-6:
                raise ValueError('run %d %s: target %.0f outside [%.0f, %.0f]' % (i, self.tokens[i], L[i], lo, hi))
        free = [i for i in self.runs
                if not (len(self.tokens[i]) > 3 and self.tokens[i][3].get('fixed'))
                and self.bounds(i)[0] < self.bounds(i)[1]]
        goal = np.array([0.0, 0.0,
                         extent[0] if extent else np.nan, extent[1] if extent else np.nan,
                         length if length else np.nan])
        rows_all = [k for k in range(5) if not np.isnan(goal[k])]
        self._iterate(L, free, goal, rows_all)
        self._iterate(L, free, goal, [0, 1])
        f = self.measure(L)
        self.residual = f - np.nan_to_num(goal, nan=0.0)
        if np.linalg.norm(f[:2]) > 0.05:
            raise ValueError('loop does not close: off by (%.1f, %.1f)' % (f[0], f[1]))
        _, end, _ = self.walk(L)
        if min(abs(norm_deg(end.h)), abs(norm_deg(end.h) - 360.0)) > 1e-6:
            raise ValueError('loop heading does not close: %.1f' % end.h)
        self.lengths = L
        self.figures = f
        return L

    def _iterate(self, L, free, goal, rows):
        """Bounded least-change Gauss-Newton steps on the free runs towards goal[rows]."""
        free = list(free)
        tol = np.array([0.01, 0.01, 1.0, 1.0, 1.0])[rows]
        weight = np.array([20.0, 20.0, 1.0, 1.0, 1.0])[rows]   # closing matters most
        for it in range(40):
            f = self.measure(L)
            err = (goal - f)[rows]
            if np.all(np.abs(err) <= tol) or not free:
                break
            if it == 12 and np.linalg.norm(err[:2]) > 300.0:
                break       # hopeless: the runs cannot reach
            J = np.zeros((len(rows), len(free)))
            for k, i in enumerate(free):
                L2 = dict(L)
                L2[i] += 1.0
                J[:, k] = (self.measure(L2) - f)[rows]
            J *= weight[:, None]
            e = err * weight
            active = list(range(len(free)))
            step = np.zeros(len(free))
            while active:
                w = np.array([float(self.tokens[free[k]][2]) ** 2 for k in active])
                A = J[:, active]
                lam = np.linalg.lstsq((A * w) @ A.T, e, rcond=1e-10)[0]
                d = w * (A.T @ lam)
                bad = []
                for j, k in enumerate(active):
                    lo, hi = self.bounds(free[k])
                    if not lo - 1e-9 <= L[free[k]] + d[j] <= hi + 1e-9:
                        bad.append(k)
                if not bad:
                    step[:] = 0.0
                    step[active] = d
                    break
                # a run that would leave its bounds goes to the bound and stays there this step
                for k in bad:
                    lo, hi = self.bounds(free[k])
                    j = active.index(k)
                    target = min(max(L[free[k]] + d[j], lo), hi)
                    e = e - J[:, k] * (target - L[free[k]])
                    L[free[k]] = target
                active = [k for k in active if k not in bad]
            for k in range(len(free)):
                lo, hi = self.bounds(free[k])
                L[free[k]] = min(max(L[free[k]] + step[k], lo), hi)

    def _heading_at(self, idx):
        h = 0.0
        for i, tok in enumerate(self.tokens[:idx]):
            if tok[0] == 'K':
                h += tok[1]
            elif tok[0] != 'S':
                h += PIECES[CURVES[tok[0]]].turn * (tok[1] if len(tok) > 1 else 1) if tok[0] != 'G' else 0.0
        return norm_deg(h)
