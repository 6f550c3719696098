"""Pictures of the road pieces: asphalt, worn edges, kerbs, edge and centre lines,
and the markings of the start grid.

Flat top-down look in the game's palette. Every picture is drawn at its natural
size; everything outside the asphalt is transparent.
"""

import math
import os

import cairo

from art.common import KERB_RED, KERB_WHITE, new, polyline_path, set_src, to_array
from geometry import right_vec
from pieces import GRID_TAPER, GRID_W, HALF, PIECES
from textures import asphalt_pattern

KERB_W = 20.0
EDGE_LINE_AT = 27.0     # centre of the white edge line, from the road edge
EDGE_LINE_W = 5.0
DASH = (70.0, 70.0)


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


def road_piece(piece, seed):
    w, h = piece.size
    surf, _ = new(w, h)
    ctx = _centre_ctx(surf, w, h)
    prims = piece.centreline.prims
    grid = piece.name == '6_png'

    # asphalt
    if grid:
        outline = piece.polygons()[0]
    else:
        outline = _chain_offset(prims, -HALF) + _chain_offset(prims, HALF)[::-1]
    polyline_path(ctx, outline, close=True)
    ctx.set_source(asphalt_pattern(seed))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()

    # worn edges: a little darker towards both sides, lighter grey in the racing groove
    if not grid:
        # worn edges: a smooth darkening over the outer 36 units of each side
        for k in range(24):
            d = HALF - 0.75 - k * 1.5
            a = 0.028 * (1.0 - k / 24.0) ** 1.5
            for side in (-1, 1):
                _stroke_offset(ctx, prims, side * d, 1.6, (0, 0, 0, a))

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


def _grid_markings(ctx):
    L = 925.0 / 2.0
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
        # tapered ends of the rumble strips
        for sx in (-1, 1):
            ctx.new_path()
            x0 = sx * (L - GRID_TAPER)
            ctx.move_to(x0, side * b)
            ctx.line_to(sx * L, side * HALF)
            ctx.line_to(sx * L, side * (HALF - KERB_W))
            ctx.line_to(x0, side * (b - KERB_W))
            ctx.close_path()
            set_src(ctx, KERB_WHITE)
            ctx.fill()
    # edge lines, following the widened outline
    for side in (-1, 1):
        ctx.new_path()
        e = EDGE_LINE_AT
        ctx.move_to(-L, side * (HALF - e))
        ctx.line_to(-L + GRID_TAPER, side * (b - e))
        ctx.line_to(L - GRID_TAPER, side * (b - e))
        ctx.line_to(L, side * (HALF - e))
        ctx.set_line_width(EDGE_LINE_W)
        set_src(ctx, (0.95, 0.95, 0.95, 0.92))
        ctx.stroke()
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


def road_pictures():
    """(file name, surface) of every road piece, in catalogue order."""
    for i, piece in enumerate(PIECES.values()):
        yield piece.file, road_piece(piece, 100 + i)
