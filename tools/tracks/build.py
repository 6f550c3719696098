"""Builds one track description from its circuit definition (circuits.py)."""

import math
import random

import numpy as np

import racing
from catalogue import catalogue, GRAVEL, PUDDLE, OIL, TYRES, STAND, ROCK1, ROCK3
from game_tables import LAYER_NAMES
from geometry import box, convex_overlap, heading_of, point_in_convex, rot
from layout import Layout
from pieces import PIECES

CANVAS = (11000, 10000)


class Track:
    """Everything of one circuit in world coordinates, before it is written out."""

    def __init__(self, number, circuit):
        self.problems = []
        self.number = number
        self.circuit = circuit
        lay = Layout(circuit['tokens'], circuit.get('scaled'))
        L = lay.solve(circuit['extent'], circuit['length'])
        self.layout = lay
        self.pieces, _, line = lay.walk(L)
        self.line = line
        self.road_polys = [p.world(poly) for p in self.pieces for poly in PIECES[p.asset].polygons()]
        self.poly_owner = [k for k, p in enumerate(self.pieces) for _ in PIECES[p.asset].polygons()]
        allp = np.concatenate(self.road_polys)
        lo, hi = allp.min(axis=0), allp.max(axis=0)
        # centre the road on the canvas
        self.shift = np.array(CANVAS) / 2.0 - (lo + hi) / 2.0
        self.shift = np.round(self.shift)
        for p in self.pieces:
            p.centre = p.centre + self.shift
        self.road_polys = [q + self.shift for q in self.road_polys]
        self.line = self.line + self.shift
        self.road_lo, self.road_hi = lo + self.shift, hi + self.shift
        self._racing_line()
        self._lap_marks()

    # ------------------------------------------------------------ racing line
    def _racing_line(self):
        cdef = self.circuit
        dense, dirs, ss, total = racing.resample(self.line, 30.0)
        self.dense, self.dirs, self.ss, self.total = dense, dirs, ss, total
        grid_origin = self.shift.copy()          # the walk began at (0, 0), heading north
        self.s0 = self.s_of(grid_origin)

        def at(back):           # dense index at a centreline distance from the grid
            return self.index_at(self.s0 + cdef['grid'] + back)

        self.idx = {
            'p1': at(cdef['to_p1']),
            'blockade': at(-cdef['blockade_back']),
            'finish': at(-cdef['finish_back']),
            'unlock': at(-cdef['unlock_back']),
        }
        pins = [self.idx['p1']]
        bounds = []
        for kind, ref, k, off in cdef['point_rules']:
            i = self.idx[ref] if off == 0 else self.index_at(self.ss[self.idx[ref]] + off)
            if kind == 'pin':
                pins.append(i)
                bounds.append((i, k - 1))
            else:
                bounds.append((i, k))
        kept = racing.pick_points(dense, ss, total, cdef['points'], pins, bounds, cdef['max_gap'], cdef.get('min_gap', 0),
                                  cdef.get('spread_limit', 110.0))
        marks = [self.idx[m] for m in ('finish', 'unlock', 'blockade')]
        pts, devs, kept = racing.settle(dense, dirs, kept, set(pins), cdef.get('reach', 90.0), marks=marks,
                                        min_gap=cdef.get('min_gap', 0.0), ss=ss, total=total)
        self.points = np.round(pts, 1)
        self.point_devs = devs
        self.pinned = list(pins)
        self.point_index = list(kept)
        nrm = np.array([[-d[1], d[0]] for d in dirs])
        self.point_offset = [float((pts[k] - dense[v]) @ nrm[v]) for k, v in enumerate(kept)]

    def s_of(self, p):
        return float(self.ss[int(np.argmin(np.linalg.norm(self.dense - p, axis=1)))])

    def index_at(self, s):
        s = s % self.total
        return int(np.argmin(np.abs(((self.ss - s) + self.total / 2) % self.total - self.total / 2)))

    def _lap_marks(self):
        cdef = self.circuit
        fr, br, ur = cdef['rotations']

        def place(s):
            p, d = racing.point_at(self.dense, self.ss, self.total, s)
            return p, heading_of(d)
        g, gh = place(self.s0 + cdef['grid'])
        right = np.array([1.0, 0.0])
        ahead = np.array([0.0, -1.0])
        lat = cdef['player_lateral']
        self.player = g + right * lat
        ex, ey = cdef['enemy']
        self.enemy = self.player + right * ex + ahead * ey
        self.player, self.enemy = np.round(self.player, 1), np.round(self.enemy, 1)
        self.lines = {}
        for name, back, r in (('finish', cdef['finish_back'], fr), ('blockade', cdef['blockade_back'], br),
                              ('unlock', cdef['unlock_back'], ur)):
            p, h = place(self.s0 + cdef['grid'] - back)
            self.lines[name] = (np.round(p, 1), r, h)

    # ------------------------------------------------------------- helpers
    def dist_to_racing(self, p):
        pts = self.points
        q = np.vstack([pts, pts[:1]])
        a, b = q[:-1], q[1:]
        ab = b - a
        t = np.clip(((p - a) * ab).sum(axis=1) / np.maximum((ab * ab).sum(axis=1), 1e-9), 0, 1)
        return float(np.linalg.norm(a + t[:, None] * ab - p, axis=1).min())

    def on_road(self, p):
        return any(point_in_convex(p, poly) for poly in self.road_polys)

    def hits_road(self, poly, margin=0.0):
        c = poly.mean(axis=0)
        r = np.linalg.norm(poly - c, axis=1).max() + margin
        for q in self.road_polys:
            qc = q.mean(axis=0)
            if np.linalg.norm(qc - c) > r + np.linalg.norm(q - qc, axis=1).max():
                continue
            if convex_overlap(poly, q, margin):
                return True
        return False


def footprint(asset, centre, rotation):
    """World outline (convex) of an object of this asset, for placement."""
    R = rot(rotation)
    if asset == 'obst1_png':
        pts = np.array(_blob(**GRAVEL))
    elif asset == 'obst5_png':
        pts = np.array(_blob(**PUDDLE))
    elif asset == 'obst4_png':
        pts = np.array(_blob(**OIL))
    elif asset == 'obst2_png':
        pts = box(0, 0, 2 * TYRES[0] + 20, 2 * TYRES[1] + 24)
    elif asset == 'obst3_png':
        pts = box(0, 0, 2 * STAND[0] + 20, 2 * STAND[1] + 24)
    elif asset == 'tree_png':
        pts = np.array([[math.cos(t) * 66, math.sin(t) * 66] for t in np.linspace(0, 2 * math.pi, 12, endpoint=False)])
    elif asset == 'rock1_png':
        pts = np.array(ROCK1, float) * 1.08
    elif asset == 'rock3_png':
        pts = np.array(ROCK3, float) * 1.1
    else:
        raise KeyError(asset)
    return pts @ R.T + centre


def _blob(a, b, p):
    from catalogue import superellipse
    return superellipse(a, b, 0, 24, p=p)


# ------------------------------------------------------------------ scenery --

# where each kind of obstacle likes to stand: offset of its centre from the
# road's centreline, and whether it goes on the outside of bends or by straights
PLACES = {
    'obst1_png': dict(offset=(412, 470), where='bend', turn_with_road=False),   # gravel trap
    'obst5_png': dict(offset=(400, 430), where='any', turn_with_road=False),    # puddle
    'obst2_png': dict(offset=(272, 300), where='straight', turn_with_road=True),  # tyre wall
    'obst3_png': dict(offset=(322, 360), where='straight', turn_with_road=True),  # grandstand
    'rock1_png': dict(offset=(330, 430), where='any', turn_with_road=False),
    'rock3_png': dict(offset=(280, 400), where='any', turn_with_road=False),
    'tree_png': dict(offset=(300, 420), where='any', turn_with_road=False),
    'obst4_png': dict(offset=(270, 330), where='straight', turn_with_road=True),  # oil beside the road
}
ORDER = ['obst3_png', 'obst2_png', 'obst1_png', 'obst5_png', 'rock1_png', 'tree_png', 'rock3_png', 'obst4_png']


def curvature(track):
    d = track.dirs
    h = np.unwrap(np.arctan2(d[:, 0], -d[:, 1]))
    k = np.gradient(h) / 30.0          # radians per unit, signed (+ = right)
    # smooth over ~ 300 units
    w = 10
    ker = np.ones(2 * w + 1) / (2 * w + 1)
    kk = np.convolve(np.concatenate([k[-w:], k, k[:w]]), ker, mode='valid')
    return kk


def reserve(track):
    """Masks of the road, and room kept clear round the three lines and the grid."""
    ras = track.raster = Raster(track.road_polys)
    for name, (p, r, h) in track.lines.items():
        scale = track.circuit.get('blockade_scale', (1, 1)) if name == 'blockade' else (1, 1)
        size = {'finish': (600, 211), 'blockade': (1024, 64), 'unlock': (1024, 64)}[name]
        ras.take(box(p[0], p[1], size[0] * scale[0] + 200, size[1] * scale[1] + 300, r))
    g = (track.player + track.enemy) / 2
    ras.take(box(g[0], g[1], 700, 900))


def place_scenery(track, counts, seed, fence):
    rng = random.Random(seed)
    ras = track.raster
    n = len(track.dense)
    kap = curvature(track)
    occupied = []
    placed = []
    lo = np.array(fence[0]) + 90
    hi = np.array(fence[1]) - 90

    def free(poly, margin):
        if np.any(poly.min(axis=0) < lo) or np.any(poly.max(axis=0) > hi):
            return False
        return not ras.hits(poly, margin, ras.taken)

    def put(asset, c, r, poly):
        placed.append((asset, np.round(c, 1), r))
        occupied.append((poly, c, np.linalg.norm(poly - c, axis=1).max()))
        ras.take(poly)

    def clear_of_line(poly, need):
        # a car on the racing line keeps `need` units from the outline
        return min(track.dist_to_racing(v) for v in poly) >= need

    for asset in ORDER:
        want = counts.get(asset, 0)
        if asset == 'obst4_png':
            on_road = want // 2 + (want % 2)
            want_off = want - on_road
        else:
            on_road, want_off = 0, want
        pl = PLACES[asset]
        got = 0
        tries = 0
        while got < want_off and tries < 15000:
            tries += 1
            i = rng.randrange(n)
            bend = abs(kap[i]) > 1.0 / 1500.0
            if pl['where'] == 'bend' and not bend and tries < 4000:
                continue
            if pl['where'] == 'straight' and abs(kap[i]) > 1.0 / 4000.0 and tries < 4000:
                continue
            if pl['where'] == 'bend' and bend:
                side = 1 if kap[i] < 0 else -1          # outside of the bend: right of a left turn
            else:
                side = rng.choice([-1, 1])
            d = track.dirs[i]
            off = rng.uniform(*pl['offset'])
            c = track.dense[i] + side * off * np.array([-d[1], d[0]])
            h = heading_of(d)
            if pl['turn_with_road']:
                r = int(round(h - 90 + (180 if (asset == 'obst3_png' and side < 0) else 0))) % 360
            else:
                r = rng.randrange(360)
            poly = footprint(asset, c, r)
            if ras.hits(poly, 25.0, ras.road):
                continue
            if not free(poly, 60.0):
                continue
            dist = track.dist_to_racing(c)
            if not 255.0 <= dist <= 495.0:
                continue
            if not clear_of_line(poly, 70.0):
                continue
            put(asset, c, r, poly)
            got += 1
        if got < want_off:
            track.problems.append('room for only %d of %d %s' % (got, want_off, asset))
        got = 0
        tries = 0
        while got < on_road and tries < 6000:
            tries += 1
            i = rng.randrange(n)
            if abs(kap[i]) > 1.0 / 2500.0:
                continue
            d = track.dirs[i]
            nrm = np.array([-d[1], d[0]])
            c = None
            lat0 = rng.uniform(85.0, 105.0)
            for lat in (lat0, -lat0) if rng.random() < 0.5 else (-lat0, lat0):
                cc = track.dense[i] + lat * nrm
                if track.dist_to_racing(cc) >= 100.0 and ras.on_road(cc):
                    c = cc
                    break
            if c is None:
                continue
            r = int(round(heading_of(d) - 90)) % 360
            poly = footprint(asset, c, r)
            if not free(poly, 90.0):
                continue
            put(asset, c, r, poly)
            got += 1
        if got < on_road:
            track.problems.append('room for only %d of %d %s on the road' % (got, on_road, asset))
    track.scenery = placed
    track.occupied = occupied
    return placed


# ----------------------------------------------------------------- barriers --

BAR = 995.0
BAR_T = 70.0


def fence_box(track, margin, beyond=60.0):
    """The fence keeps `margin` off the road, and inside the canvas grown by `beyond`
    (more only where the road itself runs past the canvas)."""
    lo = track.road_lo - margin
    hi = track.road_hi + margin
    lo = np.maximum(lo, np.minimum([-beyond, -beyond], track.road_lo - 120.0))
    hi = np.minimum(hi, np.maximum([CANVAS[0] + beyond, CANVAS[1] + beyond], track.road_hi + 120.0))
    lo, hi = np.round(lo), np.round(hi)
    return lo, hi


def place_barriers(track, upright, lying, fence, seed, fence_sides=('top', 'bottom', 'left', 'right')):
    """A fence of barriers round the track, then walls between neighbouring roads."""
    lo, hi = fence
    out = []
    # fence: runs centred on each side, laid end to end; the corners stay open
    W, H = hi - lo
    nx = int((W - 2 * BAR_T) // BAR)
    ny = int((H - 2 * BAR_T) // BAR)
    x0 = (lo[0] + hi[0]) / 2 - nx * BAR / 2 + BAR / 2
    y0 = (lo[1] + hi[1]) / 2 - ny * BAR / 2 + BAR / 2
    top, bottom = lo[1] - BAR_T / 2, hi[1] + BAR_T / 2
    left, right = lo[0] - BAR_T / 2, hi[0] + BAR_T / 2
    fence_l = []
    fence_u = []
    if 'top' in fence_sides:
        fence_l += [('barrier_l_png', (x0 + k * BAR, top)) for k in range(nx)]
    if 'bottom' in fence_sides:
        fence_l += [('barrier_l_png', (x0 + k * BAR, bottom)) for k in range(nx)]
    if 'left' in fence_sides:
        fence_u += [('barrier_png', (left, y0 + k * BAR)) for k in range(ny)]
    if 'right' in fence_sides:
        fence_u += [('barrier_png', (right, y0 + k * BAR)) for k in range(ny)]
    if len(fence_u) > upright or len(fence_l) > lying:
        raise RuntimeError('track %d: the fence needs %d upright and %d lying barriers, there are %d and %d'
                           % (track.number, len(fence_u), len(fence_l), upright, lying))
    out += fence_u + fence_l
    need = {'barrier_png': upright - len(fence_u), 'barrier_l_png': lying - len(fence_l)}
    ras = track.raster
    walls = []
    for asset in ('barrier_png', 'barrier_l_png'):
        vertical = asset == 'barrier_png'
        while need[asset] > 0:
            best = None
            most = need[asset] if need[asset] > 1 else 2
            for reach in (950.0, 1300.0, 1800.0):
                best = _best_wall(track, vertical, most, ras, lo, hi, reach, least=2)
                if best:
                    break
            if best and len(best) > need[asset]:
                # one barrier too many: the fence gives one up at a corner
                fence_run = fence_u if vertical else fence_l
                drop = fence_run.pop()
                out.remove(drop)
                need[asset] += 1
            if best is None:
                # no more room inside: the fence runs grow at their ends instead
                grown = _grow_fence(fence_u if vertical else fence_l, vertical, need[asset])
                if grown is None:
                    track.problems.append('no room for %d more %s between the roads' % (need[asset], asset))
                    break
                out.extend(grown)
                need[asset] = 0
                break
            for c in best:
                walls.append((asset, c))
                poly = box(c[0], c[1], BAR_T, BAR) if vertical else box(c[0], c[1], BAR, BAR_T)
                ras.take(poly, 130.0)
            need[asset] -= len(best)
    track.barriers = out + walls
    track.fence_count = len(out)
    return track.barriers


def _grow_fence(run, vertical, count):
    """Adds count barriers at the ends of the fence runs of one orientation, in turn."""
    if not run:
        return None
    key = 1 if vertical else 0
    lines = {}
    for a, c in run:
        lines.setdefault(round(c[1 - key], 1), []).append(c)
    added = []
    ends = []
    for k, cs in sorted(lines.items()):
        cs = sorted(cs, key=lambda c: c[key])
        ends.append((cs[0], -1))
        ends.append((cs[-1], 1))
    i = 0
    tries = 0
    while len(added) < count:
        tries += 1
        if tries > 8 * count + 8:
            return None
        c, s = ends[i % len(ends)]
        q = list(c)
        q[key] += s * BAR
        q = tuple(q)
        if not (-110 <= q[0] <= CANVAS[0] + 110 and -110 <= q[1] <= CANVAS[1] + 110):
            i += 1
            continue
        asset = 'barrier_png' if vertical else 'barrier_l_png'
        added.append((asset, q))
        ends[i % len(ends)] = (q, s)
        i += 1
    run.extend(added)
    return added


def _best_wall(track, vertical, most, ras, lo, hi, reach=950.0, least=1):
    """The longest run of walls (up to `most`) that fits between two stretches of road."""
    step = 100.0
    best, best_score = None, -1e9
    side = np.array([1.0, 0.0]) if vertical else np.array([0.0, 1.0])
    along = np.array([0.0, 1.0]) if vertical else np.array([1.0, 0.0])
    size = (BAR_T, BAR) if vertical else (BAR, BAR_T)

    def fits(q):
        poly = box(q[0], q[1], *size)
        return not (np.any(poly.min(axis=0) < lo) or np.any(poly.max(axis=0) > hi)
                    or ras.hits(poly, 110.0, ras.road) or ras.hits(poly, 40.0, ras.taken))

    def gap(q, s):
        for k in np.arange(60, reach, 30):
            if ras.on_road(q + s * k * side):
                return k
        return None

    for x in np.arange(lo[0] + 200, hi[0] - 200, step):
        for y in np.arange(lo[1] + 200, hi[1] - 200, step):
            c = np.array([x, y])
            g1, g2 = gap(c, -1), gap(c, 1)
            if g1 is None or g2 is None or not fits(c):
                continue
            n = 1
            while n < min(most, 4) and fits(c + along * BAR * n):
                n += 1
            if n < least:
                continue
            run = [c + along * BAR * k for k in range(n)]
            score = n * 10.0 - abs(g1 - g2) / 60.0
            if score > best_score:
                best, best_score = [tuple(np.round(q, 1)) for q in run], score
    return best


def _asym(track, run, vertical):
    side = np.array([1.0, 0.0]) if vertical else np.array([0.0, 1.0])
    tot = 0.0
    for q in run:
        d = []
        for s in (-1, 1):
            k = next((k for k in np.arange(50, 1500, 25) if track.on_road(np.array(q) + s * k * side)), 1500)
            d.append(k)
        tot += abs(d[0] - d[1])
    return tot


def _clear(poly, occupied, margin):
    c = poly.mean(axis=0)
    rad = np.linalg.norm(poly - c, axis=1).max()
    for q, qc, qr in occupied:
        if np.linalg.norm(qc - c) < rad + qr + margin and convex_overlap(poly, q, margin):
            return False
    return True


# -------------------------------------------------------------- description --

SIZES = {}


def _num(v):
    v = float(v)
    r = round(v, 2)
    return int(r) if r == int(r) else r


def image(name, asset, p, rotation=0, scale=(1.0, 1.0)):
    w, h = SIZES[asset]
    return {'name': name, 'kind': 'image', 'asset': asset, 'x': _num(p[0]), 'y': _num(p[1]),
            'xScale': scale[0], 'yScale': scale[1], 'rotation': int(rotation) % 360,
            'width': int(round(w * scale[0])), 'height': int(round(h * scale[1]))}


def describe(track):
    cat = catalogue()
    for k, v in cat.items():
        SIZES[k] = (v['width'], v['height'])
    cdef = track.circuit
    counter = [0]

    def nm():
        counter[0] += 1
        return 'img_%d' % counter[0]

    road = [image(nm(), p.asset, p.centre, p.rotation, tuple(float(s) for s in p.scale)) for p in track.pieces]
    flat = [s for s in track.scenery if s[0] in ('obst1_png', 'obst5_png', 'obst4_png')]
    tall = [s for s in track.scenery if s[0] not in ('obst1_png', 'obst5_png', 'obst4_png')]
    objects = [image(nm(), a, c, r) for a, c, r in flat]
    for name in ('finish', 'unlock', 'blockade'):
        p, r, _ = track.lines[name]
        scale = tuple(cdef.get('blockade_scale', (1.0, 1.0))) if name == 'blockade' else (1.0, 1.0)
        objects.append(image(name, name + '_png', p, r, scale))
    objects += [image(nm(), a, c, r) for a, c, r in tall]
    objects += [image(nm(), a, c, 0) for a, c in track.barriers]
    enemy = [image('enemy', 'car5_png', track.enemy, 0)]
    path = [image('p%d' % (k + 1), 'point_png', q, 0) for k, q in enumerate(track.points)]
    pw, ph = cdef.get('player_size', (100, 160))
    player = [{'name': 'player_coord', 'kind': 'rect', 'x': _num(track.player[0]), 'y': _num(track.player[1]),
               'width': pw, 'height': ph, 'rotation': 0,
               'style': {'strokeWidth': 1, 'strokeColor': [1, 1, 1, 0], 'fillColor': [1, 1, 1, 1]},
               'physics': {'enabled': False}}]
    contents = {'relative': [], 'road': road, 'objects': objects, 'enemy': enemy, 'path': path, 'player': player}
    assert sorted(contents) == sorted(LAYER_NAMES), LAYER_NAMES
    layers = [(name, contents[name]) for name in LAYER_NAMES]
    used = {o['asset'] for _, objs in layers for o in objs if o['kind'] == 'image'}
    used |= {'grass1_png', 'car1b_png', 'car5_png', 'point_png'}
    assets = {k: v for k, v in cat.items() if k in used}
    return {
        'name': 'level%d' % track.number,
        'backgroundGrey': cdef['background'],
        'gravity': [0, 0],
        'positionIterations': 8,
        'velocityIterations': 3,
        'canvas': {'width': CANVAS[0], 'height': CANVAS[1]},
        'assets': assets,
        'layers': [{'name': n, 'objects': objs} for n, objs in layers],
    }


def dumps(desc):
    """JSON with one object record per line, so diffs of a track stay readable."""
    import json
    out = ['{']
    keys = list(desc.keys())
    for i, k in enumerate(keys):
        comma = ',' if i + 1 < len(keys) else ''
        v = desc[k]
        if k == 'assets':
            out.append('  "assets": {')
            names = sorted(v)
            for j, a in enumerate(names):
                out.append('    %s: %s%s' % (json.dumps(a), json.dumps(v[a], separators=(', ', ': ')),
                                             ',' if j + 1 < len(names) else ''))
            out.append('  }' + comma)
        elif k == 'layers':
            out.append('  "layers": [')
            for j, layer in enumerate(v):
                out.append('    {"name": %s, "objects": [' % json.dumps(layer['name']))
                for m, o in enumerate(layer['objects']):
                    out.append('      %s%s' % (json.dumps(o, separators=(', ', ': ')),
                                               ',' if m + 1 < len(layer['objects']) else ''))
                out.append('    ]}' + (',' if j + 1 < len(v) else ''))
            out.append('  ]' + comma)
        else:
            out.append('  %s: %s%s' % (json.dumps(k), json.dumps(v, separators=(', ', ': ')), comma))
    out.append('}')
    return '\n'.join(out) + '\n'


def tune_points(track, rounds=12):
    """Nudges path points where a model opponent, on any of the three tiers, runs
    off the road while heading for them: across the road or along it, keeping every
    straight on the road."""
    import opponent
    races = [track.number + 5 * k for k in range(3)]
    on_road = lambda x, y: track.raster.on_road((x, y))
    start = tuple(track.enemy)
    fixed = set(track.pinned)

    def cost(pts):
        total, events = 0.0, []
        for r in races:
            secs, laps, off, ev = opponent.drive(pts, start, on_road, r)
            total += off + (1000.0 if laps < 2 else 0.0)
            events += ev
        return total, events

    pts = [tuple(p) for p in track.points]
    best, events = cost(pts)
    n = len(pts)
    for _ in range(rounds):
        if best <= 0.0 or not events:
            break
        improved = False
        for target in sorted({e[0] for e in events}):
            for k in ((target - 1) % n, target):
                if track.point_index[k] in fixed:
                    continue
                for move in ((0, 30), (0, -30), (0, 60), (0, -60), (60, 0), (-60, 0), (120, 0), (-120, 0)):
                    cand = list(pts)
                    i = track.point_index[k]
                    j = (i + int(move[0] / 30.0)) % len(track.dense)
                    d = track.dirs[j]
                    base = track.dense[j] + np.array([-d[1], d[0]]) * track.point_offset[k]
                    q = base + np.array([-d[1], d[0]]) * move[1]
                    cand[k] = tuple(q)
                    if max(racing.chord_offroad(np.array(cand[k - 1]), q, track.dense,
                                                track.point_index[k - 1], j),
                           racing.chord_offroad(q, np.array(cand[(k + 1) % n]), track.dense,
                                                j, track.point_index[(k + 1) % n])) > 125.0:
                        continue
                    c, ev = cost(cand)
                    if c + 1e-6 < best:
                        best, events, pts = c, ev, cand
                        track.point_index[k] = j
                        track.point_offset[k] = track.point_offset[k] + move[1]
                        improved = True
                        break
                if improved:
                    break
            if improved:
                break
        if not improved:
            break
    track.points = np.round(np.array(pts), 1)
    track.opponent_off_road = best
    print('level%d: a model opponent leaves the road for %.1f s in all over two laps on each of the three tiers'
          % (track.number, best))


def build(number, circuit, seed=None):
    track = Track(number, circuit)
    fence = fence_box(track, circuit.get('fence_margin', 420.0))
    reserve(track)
    tune_points(track)
    place_barriers(track, circuit['objects']['barrier_png'], circuit['objects']['barrier_l_png'], fence,
                   2000 + number, circuit.get('fence_sides', ('top', 'bottom', 'left', 'right')))
    place_scenery(track, circuit['objects'], seed if seed is not None else 1000 + number, fence)
    track.fence = fence
    return track


class Raster:
    """Road and occupancy masks at RES units per pixel, for quick placement tests."""

    RES = 10.0
    PAD = 1500.0

    def __init__(self, polys):
        self.w = int((CANVAS[0] + 2 * self.PAD) / self.RES)
        self.h = int((CANVAS[1] + 2 * self.PAD) / self.RES)
        self.road = self._paint(polys)
        self.taken = np.zeros_like(self.road)

    def _ctx(self):
        import cairo
        s = cairo.ImageSurface(cairo.FORMAT_A8, self.w, self.h)
        c = cairo.Context(s)
        c.scale(1.0 / self.RES, 1.0 / self.RES)
        c.translate(self.PAD, self.PAD)
        return s, c

    def _paint(self, polys, grow=0.0):
        s, c = self._ctx()
        for p in polys:
            c.move_to(*p[0])
            for q in p[1:]:
                c.line_to(*q)
            c.close_path()
        c.set_source_rgba(0, 0, 0, 1)
        if grow > 0:
            c.set_line_width(2 * grow)
            c.set_line_join(1)
            c.stroke_preserve()
        c.fill()
        s.flush()
        a = np.ndarray((self.h, s.get_stride()), np.uint8, s.get_data())[:, :self.w]
        return a > 127

    def _local(self, poly, grow):
        """Pixels (iy, ix) covered by poly grown by `grow`."""
        import cairo
        lo = (poly.min(axis=0) - grow + self.PAD) / self.RES
        hi = (poly.max(axis=0) + grow + self.PAD) / self.RES
        x0, y0 = max(0, int(lo[0]) - 1), max(0, int(lo[1]) - 1)
        x1, y1 = min(self.w, int(hi[0]) + 2), min(self.h, int(hi[1]) + 2)
        if x1 <= x0 or y1 <= y0:
            return None
        s = cairo.ImageSurface(cairo.FORMAT_A8, x1 - x0, y1 - y0)
        c = cairo.Context(s)
        c.scale(1.0 / self.RES, 1.0 / self.RES)
        c.translate(self.PAD - x0 * self.RES, self.PAD - y0 * self.RES)
        c.move_to(*poly[0])
        for q in poly[1:]:
            c.line_to(*q)
        c.close_path()
        if grow > 0:
            c.set_line_width(2 * grow)
            c.set_line_join(1)
            c.stroke_preserve()
        c.fill()
        s.flush()
        a = np.ndarray((y1 - y0, s.get_stride()), np.uint8, s.get_data())[:, :x1 - x0] > 127
        return (slice(y0, y1), slice(x0, x1)), a

    def hits(self, poly, grow, layer):
        loc = self._local(np.asarray(poly, float), grow)
        if loc is None:
            return True
        sl, a = loc
        return bool(np.any(layer[sl] & a))

    def take(self, poly, grow=0.0):
        loc = self._local(np.asarray(poly, float), grow)
        if loc is not None:
            sl, a = loc
            self.taken[sl] |= a

    def on_road(self, p):
        ix = int((p[0] + self.PAD) / self.RES)
        iy = int((p[1] + self.PAD) / self.RES)
        return 0 <= ix < self.w and 0 <= iy < self.h and bool(self.road[iy, ix])
