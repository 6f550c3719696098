"""Pictures of the road pieces: asphalt, worn edges, kerbs, edge and centre lines,
and the markings of the start grid.

Flat top-down look in the game's palette. Every picture is drawn at its natural
size; everything outside the asphalt is transparent.
"""

import math
import os

import cairo
import numpy as np

from art.common import KERB_RED, KERB_WHITE, new, polyline_path, set_src, to_array
from geometry import right_vec
from layout import JOINT
from pieces import GRID_TAPER, GRID_W, HALF, PIECES
from textures import asphalt_pattern

KERB_W = 20.0
EDGE_LINE_AT = 27.0     # centre of the white edge line, from the road edge
EDGE_LINE_W = 5.0
DASH = (70.0, 70.0)
WORN_BANDS = 24         # worn edges: strokes 1.5 apart over the outer 36 units of each side

# The grid lies between two straights, each running JOINT units onto it. For
# that far and as far again beyond it, its ends look like a straight (same
# asphalt, worn edges and edge lines), so nothing changes where a straight's
# edge crosses it; only then do the markings swing out with the widened road.
GRID_END = 2.0 * JOINT


def _centre_ctx(surf, w, h):
    ctx = cairo.Context(surf)
    ctx.translate(w / 2.0, h / 2.0)
    return ctx


def _offset_pts(prim, d, step=3.0, s0=0.0, s1=None):
    """Points of a centreline piece shifted d to the right of travel."""
    s1 = prim.length if s1 is None else s1
    n = max(2, int(math.ceil((s1 - s0) / step)) + 1)
    out = []
    for k in range(n):
        q = prim.at(s0 + (s1 - s0) * k / (n - 1))
        out.append(q.p + d * right_vec(q.h))
    return out


def _chain_offset(prims, d):
    pts = []
    for prim in prims:
        seg = _offset_pts(prim, d)
        pts.extend(seg if not pts else seg[1:])
    return pts


def _stroke_offset(ctx, prims, d, width, colour, dash=None, offset=0.0):
    ctx.save()
    polyline_path(ctx, _chain_offset(prims, d))
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if dash:
        ctx.set_dash(dash, offset)
    set_src(ctx, colour)
    ctx.stroke()
    ctx.restore()


def _worn(k):
    """Inset from the road's edge and darkness of worn-edge stroke k."""
    return 0.75 + k * 1.5, 0.028 * (1.0 - k / float(WORN_BANDS)) ** 1.5


def road_piece(piece, seed, straight_seed):
    w, h = piece.size
    surf, _ = new(w, h)
    ctx = _centre_ctx(surf, w, h)
    prims = piece.centreline.prims
    grid = piece.name == '6_png'

    # asphalt
    if grid:
        outline = piece.polygons()[0]
        polyline_path(ctx, outline, close=True)
        _grid_asphalt(ctx, straight_seed)
    else:
        outline = _chain_offset(prims, -HALF) + _chain_offset(prims, HALF)[::-1]
        polyline_path(ctx, outline, close=True)
        ctx.set_source(asphalt_pattern(seed))
        ctx.fill_preserve()
    ctx.save()
    ctx.clip()

    # worn edges: a smooth darkening over the outer 36 units of each side
    if grid:
        _grid_worn_edges(ctx)
    else:
        for k in range(WORN_BANDS):
            inset, a = _worn(k)
            for side in (-1, 1):
                _stroke_offset(ctx, prims, side * (HALF - inset), 1.6, (0, 0, 0, a))

    if grid:
        _grid_markings(ctx)
    else:
        # kerbs on the curved part, running a little onto a straight lead
        curved = [p for p in prims if hasattr(p, 'radius')]
        for prim in curved:
            for side in (-1, 1):
                pts = _offset_pts(prim, side * (HALF - KERB_W / 2.0))
                for colour, dash in ((KERB_WHITE, None), (KERB_RED, (36.0, 36.0))):
                    ctx.save()
                    polyline_path(ctx, pts)
                    ctx.set_line_width(KERB_W)
                    if dash:
                        ctx.set_dash(dash, 0)
                    set_src(ctx, colour)
                    ctx.stroke()
                    ctx.restore()
                # thin dark line where the kerb meets the asphalt
                _stroke_offset(ctx, [prim], side * (HALF - KERB_W - 1), 2, (0, 0, 0, 0.35))
        for side in (-1, 1):
            _stroke_offset(ctx, prims, side * (HALF - EDGE_LINE_AT), EDGE_LINE_W, (0.95, 0.95, 0.95, 0.92))
        _stroke_offset(ctx, prims, 0, 6, (0.95, 0.95, 0.93, 0.85), dash=DASH, offset=DASH[0] / 2)
    ctx.restore()
    return surf


def _grid_asphalt(ctx, straight_seed):
    """Fills the current path with the straights' own asphalt, lined up with the
    straight that runs onto each end and cross-faded from one to the other over
    the middle 500 units: the texture runs on across both joints without a step."""
    L = PIECES['6_png'].size[0] / 2.0
    SL = PIECES['0_png'].size[1] / 2.0
    # The grid runs along +x, a straight along -y, both with the road's right
    # at +x of the straight / +y of the grid. The straight before the grid ends
    # JOINT past the grid's entry, the one after starts JOINT before its exit.
    entry_y0 = -SL + JOINT - L
    exit_y0 = SL + L - JOINT
    before, after = asphalt_pattern(straight_seed), asphalt_pattern(straight_seed)
    before.set_matrix(cairo.Matrix(0, -1, 1, 0, 0, entry_y0))
    after.set_matrix(cairo.Matrix(0, -1, 1, 0, 0, exit_y0))
    ctx.save()
    ctx.set_source(before)
    ctx.fill_preserve()
    ctx.clip_preserve()
    ramp = cairo.LinearGradient(-250.0, 0.0, 250.0, 0.0)
    ramp.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    ramp.add_color_stop_rgba(1.0, 0, 0, 0, 1.0)
    ctx.set_source(after)
    ctx.mask(ramp)
    ctx.restore()


def _grid_line(inset):
    """One long side's line (side +1; mirror y for the other), `inset` in from the
    road's edge, entry to exit: where a straight's line is for GRID_END units at
    each end, then a smooth swing, level at both of its ends, out to the widened
    width, which it keeps along the middle."""
    L = PIECES['6_png'].size[0] / 2.0
    a, b = HALF - inset, GRID_W / 2.0 - inset
    x0, x1 = -L + GRID_END, -L + GRID_TAPER
    n = 24
    swing = []
    for k in range(n + 1):
        t = k / float(n)
        swing.append((x0 + (x1 - x0) * t, a + (b - a) * t * t * (3.0 - 2.0 * t)))
    back = [(-x, y) for x, y in reversed(swing)]
    return [(-L, a)] + swing + back + [(L, a)]


def _grid_outline_side(inset):
    """One long side of the grid's outline (entry to exit, side +1), `inset` in."""
    L = PIECES['6_png'].size[0] / 2.0
    b = GRID_W / 2.0
    return [(-L, HALF - inset), (-L + GRID_TAPER, b - inset), (L - GRID_TAPER, b - inset), (L, HALF - inset)]


def _grid_worn_edges(ctx):
    for k in range(WORN_BANDS):
        inset, a = _worn(k)
        for side in (-1, 1):
            pts = [(x, side * y) for x, y in _grid_outline_side(inset)]
            ctx.save()
            polyline_path(ctx, pts)
            ctx.set_line_width(1.6)
            ctx.set_line_cap(cairo.LINE_CAP_BUTT)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            set_src(ctx, (0, 0, 0, a))
            ctx.stroke()
            ctx.restore()


def _grid_markings(ctx):
    L = PIECES['6_png'].size[0] / 2.0
    b = GRID_W / 2.0
    # red/white rumble strips along the widened sides
    for side in (-1, 1):
        y = side * (b - KERB_W / 2.0)
        ctx.save()
        ctx.new_path()
        ctx.move_to(-L + GRID_TAPER, y)
        ctx.line_to(L - GRID_TAPER, y)
        ctx.set_line_width(KERB_W)
        set_src(ctx, KERB_WHITE)
        ctx.stroke_preserve()
        ctx.set_dash((36.0, 36.0), 0)
        set_src(ctx, KERB_RED)
        ctx.stroke()
        ctx.restore()
        # tapered ends of the rumble strips: from nothing at the road's edge,
        # clear of the ends a straight's edge may cross, to full width
        tip = HALF + (b - HALF) * GRID_END / GRID_TAPER
        for sx in (-1, 1):
            ctx.new_path()
            x0 = sx * (L - GRID_TAPER)
            ctx.move_to(x0, side * b)
            ctx.line_to(sx * (L - GRID_END), side * tip)
            ctx.line_to(x0, side * (b - KERB_W))
            ctx.close_path()
            set_src(ctx, KERB_WHITE)
            ctx.fill()
    # edge lines: where a straight's are at the ends, then out with the widened road
    for side in (-1, 1):
        pts = [(x, side * y) for x, y in _grid_line(EDGE_LINE_AT)]
        ctx.save()
        polyline_path(ctx, pts)
        ctx.set_line_width(EDGE_LINE_W)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        set_src(ctx, (0.95, 0.95, 0.95, 0.92))
        ctx.stroke()
        ctx.restore()
    # two grid boxes side by side (cars face +x here: the piece runs east-west)
    for lat in (-60.0, 60.0):
        ctx.new_path()
        x0, x1 = -90.0, 90.0
        ctx.move_to(x0, lat - 44)
        ctx.line_to(x1, lat - 44)
        ctx.move_to(x1, lat - 44)
        ctx.line_to(x1, lat + 44)
        ctx.move_to(x0, lat + 44)
        ctx.line_to(x1, lat + 44)
        ctx.set_line_width(6)
        set_src(ctx, (0.96, 0.96, 0.96, 0.9))
        ctx.stroke()
    # a chequered strip across the road at the front of the grid
    sq = 18.0
    n = int(2 * (b - KERB_W) // sq)
    y0 = -n * sq / 2.0
    for i in range(n):
        for j in range(2):
            ctx.rectangle(150 + j * sq, y0 + i * sq, sq, sq)
            set_src(ctx, (0.97, 0.97, 0.97, 0.9) if (i + j) % 2 else (0.08, 0.08, 0.09, 0.9))
            ctx.fill()


def road_coverage(root):
    """For each road piece: intersection over union of its drawn asphalt and its
    sensor polygons, and the pixels where they differ."""
    out = []
    for name, piece in PIECES.items():
        img = cairo.ImageSurface.create_from_png(os.path.join(root, 'Images', piece.file))
        drawn = to_array(img)[..., 3] > 0.5
        w, h = piece.size
        surf, ctx = new(w, h)
        ctx.translate(w / 2, h / 2)
        for poly in piece.polygons():
            polyline_path(ctx, poly, close=True)
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.fill()
        sensed = to_array(surf)[..., 3] > 0.5
        inter, union = (drawn & sensed).sum(), (drawn | sensed).sum()
        out.append((name, inter / union, int((sensed & ~drawn).sum()), int((drawn & ~sensed).sum())))
    return out


def grid_joint_steps(root):
    """How far the grid's picture strays (largest step of a colour channel, 0..255)
    from the straight lying over each of its ends, across the straight's width
    and leaving out its centre line, which the grid does not have: (entry, exit).
    Wherever the straight's edge crosses the grid the two should run on as one."""
    def load(piece):
        img = cairo.ImageSurface.create_from_png(os.path.join(root, 'Images', piece.file))
        return np.rint(to_array(img) * 255.0)
    grid, straight = PIECES['6_png'], PIECES['0_png']
    g, st = load(grid), load(straight)
    gw, gh = grid.size
    sw, sh = straight.size
    j = int(JOINT)
    # The grid's rows across the road are the straight's columns; its columns
    # along the road, from each end, the straight's rows back from that end.
    top = (gh - sw) // 2
    across = g[top:top + sw]
    entry = across[:, :j].transpose(1, 0, 2)[::-1]   # straight rows 0 .. j-1
    exit_ = across[:, gw - j:].transpose(1, 0, 2)[::-1]  # straight rows sh-j .. sh-1
    keep = np.abs(np.arange(sw) - (sw - 1) / 2.0) > 15.0
    return tuple(float(np.abs(a - b)[:, keep].max()) for a, b in ((entry, st[:j]), (exit_, st[sh - j:])))


def road_pictures():
    """(file name, surface) of every road piece, in catalogue order."""
    seeds = {name: 100 + i for i, name in enumerate(PIECES)}
    for name, piece in PIECES.items():
        yield piece.file, road_piece(piece, seeds[name], seeds['0_png'])
