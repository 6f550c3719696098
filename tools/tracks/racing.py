"""The racing line: path points laid along the road's centreline.

The opponent heads straight from one path point to the next, so the polyline
through the points has to stay on the road. Points are picked from a dense
sampling of the centreline: the ones whose removal bends the polyline least
away from the centreline go first, until the wanted number is left; pinned
points (p1, the ones the lap arrangement names) stay. Then every free point
may slide across the road so that the straights between them keep clear of
the road's edges.
"""

import heapq
import math

import numpy as np

from geometry import seg_point_dist


def arc_lengths(line):
    d = np.linalg.norm(np.diff(np.vstack([line, line[:1]]), axis=0), axis=1)
    return np.concatenate([[0.0], np.cumsum(d)])[:-1], float(d.sum())


def point_at(line, s_of, total, s):
    """Point and heading (unit vector) of the closed centreline at arc length s."""
    s = s % total
    i = int(np.searchsorted(s_of, s, side='right') - 1)
    j = (i + 1) % len(line)
    seg = line[j] - line[i]
    L = np.linalg.norm(seg)
    t = 0.0 if L < 1e-9 else (s - s_of[i]) / L
    return line[i] + seg * t, seg / max(L, 1e-9)


def resample(line, step):
    s_of, total = arc_lengths(line)
    n = int(round(total / step))
    ss = np.arange(n) * total / n
    pts, dirs = zip(*(point_at(line, s_of, total, s) for s in ss))
    return np.array(pts), np.array(dirs), ss, total


def chord_deviation(dense, i, j):
    """Largest distance of dense[i..j] (cyclic) from the chord dense[i]-dense[j]."""
    n = len(dense)
    idx = np.arange(i, i + ((j - i) % n) + 1) % n
    return float(seg_point_dist(dense[idx], dense[i], dense[j]).max())


def pick_points(dense, ss, total, count, pins, bounds, max_gap, min_gap=0.0, spread_limit=110.0):
    """Keeps `count` of the dense points.

    pins:   indices into dense that must stay (the first one is p1)
    bounds: list of (dense index b, k): exactly k kept points lie before b,
            counting from p1 in driving order
    """
    n = len(dense)
    p1 = pins[0]
    order = [(p1 + k) % n for k in range(n)]        # driving order from p1
    rank = {v: k for k, v in enumerate(order)}
    alive = np.ones(n, bool)
    nxt = {order[k]: order[(k + 1) % n] for k in range(n)}
    prv = {order[k]: order[k - 1] for k in range(n)}
    pinned = set(pins)
    # sections between the boundaries, with the number of points each must keep
    cuts = sorted((rank[b], k) for b, k in bounds)
    edges = [0] + [c for c, _ in cuts] + [n]
    before = [0] + [k for _, k in cuts] + [count]
    need = [before[i + 1] - before[i] for i in range(len(edges) - 1)]
    section = np.zeros(n, int)
    for si in range(len(edges) - 1):
        for r in range(edges[si], edges[si + 1]):
            section[order[r]] = si
    have = [edges[i + 1] - edges[i] for i in range(len(edges) - 1)]
    for si, (h, w) in enumerate(zip(have, need)):
        if w > h or w < 0:
            raise ValueError('section %d cannot hold %d points' % (si, w))

    def cost(v):
        a, b = prv[v], nxt[v]
        gap = (ss[b] - ss[a]) % total
        if gap > max_gap:
            return math.inf
        dev = chord_deviation(dense, a, b)
        short = min((ss[v] - ss[a]) % total, (ss[b] - ss[v]) % total)
        if short < min_gap:
            return -1.0 + dev / 1e4          # too close to a neighbour: goes first
        return dev

    heap = [(cost(v), v, 0) for v in range(n) if v not in pinned]
    heapq.heapify(heap)
    version = np.zeros(n, int)
    left = n
    while left > count:
        if not heap:
            raise ValueError('cannot thin the racing line to %d points' % count)
        c, v, ver = heapq.heappop(heap)
        if not alive[v] or ver != version[v]:
            continue
        si = section[v]
        if have[si] <= need[si]:
            continue                      # this section is down to its share
        if math.isinf(c):
            raise ValueError('cannot thin the racing line to %d points within %.0f spacing' % (count, max_gap))
        alive[v] = False
        have[si] -= 1
        left -= 1
        a, b = prv[v], nxt[v]
        nxt[a], prv[b] = b, a
        for u in (a, b):
            if u not in pinned:
                version[u] += 1
                heapq.heappush(heap, (cost(u), u, version[u]))
    kept = [v for v in order if alive[v]]
    if min_gap > 0:
        kept = spread(dense, ss, total, kept, pinned, min_gap, spread_limit)
    return kept


def spread(dense, ss, total, kept, pinned, min_gap, limit=110.0):
    """Slides free points along the centreline so no two stand closer than min_gap:
    a point next to a short straight moves to where it is farthest from both its
    neighbours, as long as the straights either side keep near the centreline."""
    n = len(dense)
    kept = list(kept)
    m = len(kept)

    def gap(a, b):
        return (ss[b] - ss[a]) % total

    for _ in range(6):
        moved = False
        for k in range(m):
            a, b = kept[k], kept[(k + 1) % m]
            if gap(a, b) >= min_gap:
                continue
            for idx in ((k + 1) % m, k):
                v = kept[idx]
                if v in pinned:
                    continue
                prev_v, next_v = kept[idx - 1], kept[(idx + 1) % m]
                span = (next_v - prev_v) % n
                best, best_room = v, min(gap(prev_v, v), gap(v, next_v))
                for step in range(1, span):
                    w = (prev_v + step) % n
                    room = min(gap(prev_v, w), gap(w, next_v))
                    if room <= best_room:
                        continue
                    if max(chord_deviation(dense, prev_v, w), chord_deviation(dense, w, next_v)) > limit:
                        continue
                    best, best_room = w, room
                if best != v:
                    kept[idx] = best
                    moved = True
                    break
        if not moved:
            break
    return kept


def local_dist(points, dense, i0, i1, pad=12):
    """Distance of points to the centreline piece dense[i0-pad .. i1+pad] (cyclic)."""
    n = len(dense)
    idx = np.arange(i0 - pad, i0 + ((i1 - i0) % n) + pad + 1) % n
    poly = dense[idx]
    a, b = poly[:-1], poly[1:]
    ab = b - a
    L2 = np.maximum((ab * ab).sum(axis=1), 1e-9)
    d = points[:, None, :] - a[None, :, :]
    t = np.clip((d * ab[None]).sum(axis=2) / L2[None], 0, 1)
    proj = a[None] + t[..., None] * ab[None]
    return np.linalg.norm(points[:, None, :] - proj, axis=2).min(axis=1)


def chord_offroad(p, q, dense, i0, i1):
    """How far the straight p-q strays from the centreline at worst."""
    L = np.linalg.norm(q - p)
    m = max(2, int(L / 20))
    t = np.linspace(0, 1, m)[:, None]
    pts = p + (q - p) * t
    return float(local_dist(pts, dense, i0, i1).max())


def settle(dense, dirs, kept, fixed, reach, sweeps=6, step=15.0, allowed=100.0, swing=55.0,
           marks=(), slide=0, min_gap=0.0, ss=None, total=None):
    """Slides free points across the road: each straight keeps within `allowed`
    of the centreline where it can, and within that each point sits towards
    the outside of its bend (by up to `swing`), so that a car turning early
    for the next point still runs on the road.

    Returns the final points and, for each straight, its worst distance from
    the centreline."""
    n = len(kept)
    normal = np.array([[-d[1], d[0]] for d in dirs])     # right of travel (screen y down)
    off = np.zeros(n)

    def pos(k, o=None):
        v = kept[k]
        return dense[v] + normal[v] * (off[k] if o is None else o)

    def dev(k):   # chord k -> k+1
        return chord_offroad(pos(k), pos((k + 1) % n), dense, kept[k], kept[(k + 1) % n])

    # the outside of each bend, from the turn of the polyline at each point
    pref = np.zeros(n)
    for k in range(n):
        a, b, c = dense[kept[k - 1]], dense[kept[k]], dense[kept[(k + 1) % n]]
        u, w = b - a, c - b
        turn = math.degrees(math.atan2(u[0] * w[1] - u[1] * w[0], u @ w))   # > 0: right
        pref[k] = -math.copysign(min(swing, abs(turn) / 90.0 * swing), turn)

    kept = list(kept)
    N = len(dense)
    marks = set(marks)

    def can_slide(v, w, k):
        # a point may slide along the road, but not past a lap mark, nor too near its neighbours
        a, b = (v, w) if (w - v) % N < N // 2 else (w, v)
        span = (b - a) % N
        if any(((m - a) % N) <= span for m in marks):
            return False
        if min_gap > 0 and ss is not None:
            if (ss[w] - ss[kept[k - 1]]) % total < min_gap or (ss[kept[(k + 1) % n]] - ss[w]) % total < min_gap:
                return False
        return True

    devs = [dev(k) for k in range(n)]
    offsets = np.arange(-reach, reach + 1e-6, step)
    for _ in range(sweeps):
        changed = False
        for k in range(n):
            if kept[k] in fixed:
                continue
            v0, o0 = kept[k], off[k]
            trial = []
            for s in range(-slide, slide + 1):
                w = (v0 + s) % N
                if s and not can_slide(v0, w, k):
                    continue
                kept[k] = w
                for o in offsets:
                    off[k] = o
                    trial.append((max(dev((k - 1) % n), dev(k)), abs(s), o, w))
            kept[k], off[k] = v0, o0
            floor = max(min(t[0] for t in trial), allowed)
            m, s, o, w = min((t for t in trial if t[0] <= floor + 1e-6),
                             key=lambda t: (abs(t[2] - pref[k]) + 10.0 * t[1], t[0]))
            if (w, o) != (v0, o0):
                kept[k], off[k] = w, o
                devs[k - 1], devs[k] = dev((k - 1) % n), dev(k)
                changed = True
        if not changed:
            break
    return np.array([pos(k) for k in range(n)]), devs, kept
