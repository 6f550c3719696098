"""Pictures of the track assets: road pieces, barriers, obstacles, lines.

Flat top-down look with soft shadows, in the game's palette. Every picture is
drawn at its natural size; everything outside the drawn surface is transparent.
"""

import math
import os

import cairo
import numpy as np

import catalogue as CAT
import paint as P
from geometry import right_vec
from pieces import GRID_TAPER, GRID_W, HALF, PIECES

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


def _poly_path(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)


def _chain_offset(prims, d):
    pts = []
    for prim in prims:
        seg = _offset_pts(prim, d)
        pts.extend(seg if not pts else seg[1:])
    return pts


def _stroke_offset(ctx, prims, d, width, colour, dash=None, offset=0.0):
    ctx.save()
    ctx.new_path()
    _poly_path(ctx, _chain_offset(prims, d))
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if dash:
        ctx.set_dash(dash, offset)
    P.set_src(ctx, colour)
    ctx.stroke()
    ctx.restore()


def road_piece(piece, seed):
    w, h = piece.size
    surf, _ = P.new(w, h)
    ctx = _centre_ctx(surf, w, h)
    prims = piece.centreline.prims
    grid = piece.name == '6_png'

    # asphalt
    ctx.new_path()
    if grid:
        _poly_path(ctx, piece.polygons()[0])
    else:
        left = _chain_offset(prims, -HALF)
        right = _chain_offset(prims, HALF)
        _poly_path(ctx, left + right[::-1])
    ctx.close_path()
    ctx.set_source(P.asphalt_pattern(seed))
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
                for colour, dash in ((P.KERB_WHITE, None), (P.KERB_RED, (36.0, 36.0))):
                    ctx.save()
                    ctx.new_path()
                    _poly_path(ctx, pts)
                    ctx.set_line_width(KERB_W)
                    if dash:
                        ctx.set_dash(dash, 0)
                    P.set_src(ctx, colour)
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
        P.set_src(ctx, P.KERB_WHITE)
        ctx.stroke_preserve()
        ctx.set_dash((36.0, 36.0), 0)
        P.set_src(ctx, P.KERB_RED)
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
            P.set_src(ctx, P.KERB_WHITE)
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
        P.set_src(ctx, (0.95, 0.95, 0.95, 0.92))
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
        P.set_src(ctx, (0.96, 0.96, 0.96, 0.9))
        ctx.stroke()
    # a chequered strip across the road at the front of the grid
    sq = 18.0
    n = int(2 * (b - KERB_W) // sq)
    y0 = -n * sq / 2.0
    for i in range(n):
        for j in range(2):
            ctx.rectangle(150 + j * sq, y0 + i * sq, sq, sq)
            P.set_src(ctx, (0.97, 0.97, 0.97, 0.9) if (i + j) % 2 else (0.08, 0.08, 0.09, 0.9))
            ctx.fill()


def save(surf, root, name):
    path = os.path.join(root, 'Images', name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf.write_to_png(path)
    return path


def road_coverage(root):
    """For each road piece: intersection over union of its drawn asphalt and its
    sensor polygons, and the pixels where they differ."""
    out = []
    for name, piece in PIECES.items():
        img = cairo.ImageSurface.create_from_png(os.path.join(root, 'Images', piece.file))
        drawn = P.to_array(img)[..., 3] > 0.5
        w, h = piece.size
        surf, ctx = P.new(w, h)
        ctx.translate(w / 2, h / 2)
        for poly in piece.polygons():
            _path(ctx, poly)
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.fill()
        sensed = P.to_array(surf)[..., 3] > 0.5
        inter, union = (drawn & sensed).sum(), (drawn | sensed).sum()
        out.append((name, inter / union, int((sensed & ~drawn).sum()), int((drawn & ~sensed).sum())))
    return out


def draw_road_pieces(root):
    out = []
    for i, piece in enumerate(PIECES.values()):
        out.append(save(road_piece(piece, 100 + i), root, piece.file))
    return out


if __name__ == '__main__':
    import sys
    root = sys.argv[1] if len(sys.argv) > 1 else '/tmp/trackart'
    print(draw_road_pieces(root))


# ------------------------------------------------------------------ objects --


def _path(ctx, pts, close=True):
    ctx.new_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def _blob_outline(a, b, p, n=96):
    return CAT.superellipse(a, b, 0, n, p=p)


def barrier(w, h):
    """A wall of red and white blocks; blocks repeat every 995/8 so runs join up."""
    surf, ctx = P.new(w, h)
    horizontal = w > h
    if horizontal:
        ctx.translate(0, h)
        ctx.rotate(-math.pi / 2)
        w, h = h, w
    # now drawing an upright 70 x 995 wall
    blk = 995.0 / 8.0
    for i in range(8):
        P.set_src(ctx, P.KERB_RED if i % 2 == 0 else P.KERB_WHITE)
        ctx.rectangle(0, i * blk, w, blk)
        ctx.fill()
    # rounded top face: lighter in the middle, darker at both sides
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0.0, 0, 0, 0, 0.45)
    g.add_color_stop_rgba(0.18, 0, 0, 0, 0.12)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.10)
    g.add_color_stop_rgba(0.82, 0, 0, 0, 0.10)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.50)
    ctx.set_source(g)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    # concrete cap line
    for x in (6.0, w - 6.0):
        ctx.new_path()
        ctx.move_to(x, 0)
        ctx.line_to(x, h)
        ctx.set_line_width(2)
        P.set_src(ctx, (0, 0, 0, 0.25))
        ctx.stroke()
    return surf


def gravel(seed):
    w, h = 560, 538
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2, h / 2)
    out = _blob_outline(CAT.GRAVEL['a'], CAT.GRAVEL['b'], CAT.GRAVEL['p'])
    rng = np.random.default_rng(seed)
    f = 0.5 * P.noise(rng, 256, 256, 10) + 0.5 * P.noise(rng, 256, 256, 1.2)
    base = np.array(P.hexc('#c8b48f')[:3], np.float32)
    field = base[None, None] * (1 + 0.07 * f[..., None])
    grit = rng.random((256, 256))
    field += ((grit > 0.93)[..., None] * 0.10) - ((grit < 0.06)[..., None] * 0.14)
    _path(ctx, out)
    ctx.set_source(P.texture(field))
    ctx.fill_preserve()
    ctx.set_line_width(10)
    P.set_src(ctx, (0.45, 0.38, 0.28, 0.35))
    ctx.stroke()
    # raked lines
    ctx.save()
    _path(ctx, out)
    ctx.clip()
    for k in range(-12, 13):
        ctx.new_path()
        ctx.move_to(-300, k * 22 - 30)
        ctx.curve_to(-100, k * 22 + 10, 100, k * 22 - 10, 300, k * 22 + 30)
        ctx.set_line_width(2)
        P.set_src(ctx, (1, 1, 1, 0.10))
        ctx.stroke()
    ctx.restore()
    return surf


def _tyre(ctx, x, y, r, top):
    ctx.new_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    P.set_src(ctx, (0.07, 0.07, 0.08, 1))
    ctx.fill()
    g = cairo.RadialGradient(x - r * 0.3, y - r * 0.3, 0, x, y, r)
    g.add_color_stop_rgba(0, 0.30, 0.30, 0.32, 1)
    g.add_color_stop_rgba(1, 0.10, 0.10, 0.11, 1)
    ctx.new_path()
    ctx.arc(x, y, r * 0.86, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.new_path()
    ctx.arc(x, y, r * 0.44, 0, 2 * math.pi)
    P.set_src(ctx, top)
    ctx.fill()
    ctx.new_path()
    ctx.arc(x, y, r * 0.22, 0, 2 * math.pi)
    P.set_src(ctx, (0.05, 0.05, 0.05, 1))
    ctx.fill()


def tyre_wall():
    w, h = 1024, 256
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2, h / 2 - 4)
    tw, td = CAT.TYRES
    r = td / 2.0
    n = int((2 * tw) // (2 * r))
    step = (2 * tw - 2 * r) / (n - 1)
    for row, (dy, dx) in enumerate(((-r, 0.0), (r, step / 2))):
        for i in range(n - (1 if row else 0)):
            x = -tw + r + dx + i * step
            top = P.KERB_WHITE if (i + row) % 2 else P.KERB_RED
            _tyre(ctx, x, dy, r - 1, top)
    return P.add_shadow(surf, sigma=6, dx=6, dy=9, opacity=0.5)


def grandstand():
    w, h = 1024, 256
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2, h / 2 - 4)
    sw, sd = CAT.STAND
    P.rounded_rect(ctx, -sw, -sd, 2 * sw, 2 * sd, 10)
    P.set_src(ctx, P.NAVY)
    ctx.fill()
    # roof panels
    n = 12
    pw = (2 * sw - 20) / n
    for i in range(n):
        c = P.ORANGE if i % 2 == 0 else P.CYAN
        P.rounded_rect(ctx, -sw + 10 + i * pw + 2, -sd + 10, pw - 4, 2 * sd - 44, 4)
        P.set_src(ctx, c)
        ctx.fill()
        P.rounded_rect(ctx, -sw + 10 + i * pw + 2, -sd + 10, pw - 4, 18, 4)
        P.set_src(ctx, (1, 1, 1, 0.25))
        ctx.fill()
    # front edge with spectators' dots
    ctx.rectangle(-sw + 8, sd - 30, 2 * sw - 16, 22)
    P.set_src(ctx, (0.85, 0.86, 0.88, 1))
    ctx.fill()
    rng = np.random.default_rng(7)
    for x in np.arange(-sw + 16, sw - 12, 13):
        ctx.new_path()
        ctx.arc(x + rng.uniform(-3, 3), sd - 19 + rng.uniform(-4, 4), 4.5, 0, 2 * math.pi)
        col = [P.KERB_RED, P.CYAN, P.ORANGE, (0.2, 0.3, 0.8, 1), (0.95, 0.85, 0.3, 1)][rng.integers(5)]
        P.set_src(ctx, col)
        ctx.fill()
    return P.add_shadow(surf, sigma=8, dx=6, dy=10, opacity=0.5)


def oil(seed):
    w, h = 512, 128
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2, h / 2)
    rng = np.random.default_rng(seed)
    a, b = CAT.OIL['a'], CAT.OIL['b']
    # irregular slick inside the sensor ellipse
    pts = []
    for k in range(28):
        t = 2 * math.pi * k / 28
        f = 0.80 + 0.16 * rng.random()
        pts.append((a * f * math.cos(t), b * f * math.sin(t)))
    P.smooth_closed(ctx, pts)
    g = cairo.RadialGradient(-40, -10, 5, 0, 0, a)
    g.add_color_stop_rgba(0, 0.16, 0.14, 0.18, 0.95)
    g.add_color_stop_rgba(1, 0.04, 0.04, 0.05, 0.92)
    ctx.set_source(g)
    ctx.fill()
    # rainbow sheen
    for i, c in enumerate([(0.6, 0.2, 0.8), (0.2, 0.6, 0.9), (0.3, 0.8, 0.5), (0.9, 0.7, 0.2)]):
        ctx.new_path()
        ctx.save()
        ctx.translate(-60 + 30 * i, -6 + 3 * i)
        ctx.scale(110 - 14 * i, 22 - 3 * i)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_line_width(3)
        P.set_src(ctx, (c[0], c[1], c[2], 0.25))
        ctx.stroke()
    for x, y, r in ((120, -14, 10), (-150, 18, 7), (40, 24, 6)):
        ctx.new_path()
        ctx.arc(x, y, r, 0, 2 * math.pi)
        P.set_src(ctx, (1, 1, 1, 0.12))
        ctx.fill()
    return surf


def puddle(seed):
    w, h = 512, 512
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2, h / 2)
    rng = np.random.default_rng(seed)
    a, b, p = CAT.PUDDLE['a'], CAT.PUDDLE['b'], CAT.PUDDLE['p']
    rim = _blob_outline(a, b, p)
    _path(ctx, rim)
    P.set_src(ctx, (0.45, 0.36, 0.24, 0.85))
    ctx.fill()
    inner = []
    for k in range(30):
        t = 2 * math.pi * k / 30
        f = 0.80 + 0.1 * rng.random()
        inner.append((a * f * math.cos(t), b * f * math.sin(t)))
    P.smooth_closed(ctx, inner)
    g = cairo.LinearGradient(-a, -b, a, b)
    g.add_color_stop_rgba(0, 0.42, 0.62, 0.72, 0.95)
    g.add_color_stop_rgba(1, 0.18, 0.34, 0.46, 0.95)
    ctx.set_source(g)
    ctx.fill()
    for k in range(4):
        ctx.new_path()
        ctx.save()
        ctx.translate(30 - 20 * k, 20 - 10 * k)
        ctx.scale(60 + 38 * k, 50 + 32 * k)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_line_width(3)
        P.set_src(ctx, (1, 1, 1, 0.16 - 0.03 * k))
        ctx.stroke()
    ctx.new_path()
    ctx.save()
    ctx.translate(-70, -80)
    ctx.rotate(-0.5)
    ctx.scale(70, 16)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    P.set_src(ctx, (1, 1, 1, 0.28))
    ctx.fill()
    return surf


def tree():
    w, h = 150, 138
    surf, ctx = P.new(w, h)
    cx, cy = w / 2 - 4, h / 2 - 5
    blobs = [(0, 0, 52), (-26, -14, 30), (24, -18, 28), (-20, 22, 30), (26, 18, 30), (2, -30, 24)]
    for dx, dy, r in blobs:
        ctx.new_path()
        ctx.arc(cx + dx, cy + dy, r, 0, 2 * math.pi)
        P.set_src(ctx, P.shade(P.GRASS_A, 0.78))
        ctx.fill()
    for dx, dy, r in blobs:
        g = cairo.RadialGradient(cx + dx - r * 0.35, cy + dy - r * 0.35, 1, cx + dx, cy + dy, r)
        g.add_color_stop_rgba(0, *P.shade(P.GRASS_B, 1.25)[:3], 1)
        g.add_color_stop_rgba(0.7, *P.GRASS_B[:3], 0.9)
        g.add_color_stop_rgba(1, *P.shade(P.GRASS_A, 0.85)[:3], 0.0)
        ctx.new_path()
        ctx.arc(cx + dx, cy + dy, r * 0.92, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    return P.add_shadow(surf, sigma=5, dx=5, dy=6, opacity=0.5)


def rock(points, size, seed):
    w, h = size
    surf, ctx = P.new(w, h)
    ctx.translate(w / 2 - 3, h / 2 - 4)
    pts = [tuple(p) for p in points]
    P.smooth_closed(ctx, pts, tension=0.6)
    P.set_src(ctx, (0.50, 0.50, 0.52, 1))
    ctx.fill()
    # facets lit from the top left
    c = np.mean(np.array(pts), axis=0)
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        light = -(mid[0] - c[0]) * 0.6 - (mid[1] - c[1]) * 0.8
        light /= max(1.0, math.hypot(mid[0] - c[0], mid[1] - c[1]))
        ctx.new_path()
        ctx.move_to(c[0] * 0.5 + a[0] * 0.0, c[1])
        ctx.move_to(c[0], c[1])
        ctx.line_to(a[0] * 0.92, a[1] * 0.92)
        ctx.line_to(b[0] * 0.92, b[1] * 0.92)
        ctx.close_path()
        v = 0.52 + 0.22 * light
        P.set_src(ctx, (v, v, v * 1.03, 0.9))
        ctx.fill()
    P.smooth_closed(ctx, pts, tension=0.6)
    ctx.set_line_width(3)
    P.set_src(ctx, (0.2, 0.2, 0.22, 0.6))
    ctx.stroke()
    return P.add_shadow(surf, sigma=4, dx=4, dy=5, opacity=0.5)


def blockade():
    w, h = 1024, 64
    surf, ctx = P.new(w, h)
    # the boom
    ctx.save()
    P.rounded_rect(ctx, 40, 16, w - 80, 32, 6)
    ctx.clip()
    P.set_src(ctx, P.KERB_WHITE)
    ctx.paint()
    for x in range(-40, w + 40, 64):
        ctx.new_path()
        ctx.move_to(x, 64)
        ctx.line_to(x + 32, 64)
        ctx.line_to(x + 64, 0)
        ctx.line_to(x + 32, 0)
        ctx.close_path()
        P.set_src(ctx, P.ORANGE)
        ctx.fill()
    g = cairo.LinearGradient(0, 16, 0, 48)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.25)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.3)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # posts with warning lights
    for x in (0, w - 64):
        P.rounded_rect(ctx, x + 2, 2, 60, 60, 8)
        P.set_src(ctx, (0.22, 0.24, 0.28, 1))
        ctx.fill()
        P.rounded_rect(ctx, x + 8, 8, 48, 48, 6)
        P.set_src(ctx, (0.33, 0.35, 0.40, 1))
        ctx.fill()
        g = cairo.RadialGradient(x + 32, 32, 2, x + 32, 32, 16)
        g.add_color_stop_rgba(0, 1, 0.95, 0.7, 1)
        g.add_color_stop_rgba(1, *P.ORANGE[:3], 1)
        ctx.new_path()
        ctx.arc(x + 32, 32, 14, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    return surf


def finish_line():
    w, h = 600, 211
    surf, ctx = P.new(w, h)
    # chequered strip on the tarmac
    cols, rows = 20, 3
    sq = w / cols
    y0 = h / 2 - rows * sq / 2 + 18
    for i in range(cols):
        for j in range(rows):
            ctx.rectangle(i * sq, y0 + j * sq, sq, sq)
            P.set_src(ctx, (0.97, 0.97, 0.97, 1) if (i + j) % 2 else (0.06, 0.06, 0.07, 1))
            ctx.fill()
    # gantry over the line, its shadow falling on the strip
    bar = 26
    gy = 22
    for x0, y0_, a in ((8, gy + 18, 0.35),):
        ctx.rectangle(x0, y0_ + 50, w - 16, bar)
        P.set_src(ctx, (0, 0, 0, a))
        ctx.fill()
    ctx.rectangle(0, gy, w, bar)
    P.set_src(ctx, (0.20, 0.22, 0.26, 1))
    ctx.fill()
    for i in range(0, w, 24):
        ctx.new_path()
        ctx.move_to(i, gy)
        ctx.line_to(i + 12, gy + bar)
        ctx.line_to(i + 24, gy)
        ctx.set_line_width(2)
        P.set_src(ctx, (0.5, 0.53, 0.6, 1))
        ctx.stroke()
    ctx.rectangle(0, gy + bar - 6, w, 6)
    P.set_src(ctx, P.ORANGE)
    ctx.fill()
    for x in (0, w - 34):
        P.rounded_rect(ctx, x, gy - 12, 34, bar + 24, 5)
        P.set_src(ctx, (0.14, 0.15, 0.18, 1))
        ctx.fill()
    return surf


def unlock_line():
    w, h = 1024, 64
    surf, ctx = P.new(w, h)
    # light beam between two posts
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0.25, *P.CYAN[:3], 0.0)
    g.add_color_stop_rgba(0.5, *P.CYAN[:3], 0.55)
    g.add_color_stop_rgba(0.75, *P.CYAN[:3], 0.0)
    ctx.rectangle(40, 0, w - 80, h)
    ctx.set_source(g)
    ctx.fill()
    ctx.rectangle(40, h / 2 - 3, w - 80, 6)
    P.set_src(ctx, (0.85, 1.0, 1.0, 0.9))
    ctx.fill()
    for x in range(60, w - 60, 48):
        ctx.new_path()
        ctx.move_to(x, h / 2 - 12)
        ctx.line_to(x + 10, h / 2)
        ctx.line_to(x, h / 2 + 12)
        ctx.set_line_width(3)
        P.set_src(ctx, (1, 1, 1, 0.5))
        ctx.stroke()
    for x in (0, w - 48):
        P.rounded_rect(ctx, x + 4, 8, 40, 48, 8)
        P.set_src(ctx, (0.18, 0.2, 0.24, 1))
        ctx.fill()
        ctx.new_path()
        ctx.arc(x + 24, 32, 10, 0, 2 * math.pi)
        P.set_src(ctx, P.CYAN)
        ctx.fill()
    return surf


def path_point():
    w = 256
    surf, ctx = P.new(w, w)
    c = w / 2
    ctx.new_path()
    ctx.arc(c, c, 118, 0, 2 * math.pi)
    P.set_src(ctx, (*P.CYAN[:3], 0.18))
    ctx.fill()
    ctx.new_path()
    ctx.arc(c, c, 112, 0, 2 * math.pi)
    ctx.set_line_width(12)
    P.set_src(ctx, (*P.CYAN[:3], 0.9))
    ctx.stroke()
    ctx.new_path()
    ctx.arc(c, c, 26, 0, 2 * math.pi)
    P.set_src(ctx, (1, 1, 1, 0.95))
    ctx.fill()
    return surf


def grass_patch(seed):
    w = 590
    surf, ctx = P.new(w, w)
    rng = np.random.default_rng(seed)
    f = 0.6 * P.noise(rng, 295, 295, 12) + 0.4 * P.noise(rng, 295, 295, 2)
    a = np.array(P.GRASS_A[:3], np.float32)
    b = np.array(P.GRASS_B[:3], np.float32)
    t = np.clip(0.5 + 0.35 * f, 0, 1)[..., None]
    field = a + (b - a) * t
    pat = P.texture(field)
    pat.set_matrix(cairo.Matrix(xx=0.5, yy=0.5))
    P.rounded_rect(ctx, 6, 6, w - 12, w - 12, 60)
    ctx.set_source(pat)
    ctx.fill()
    for _ in range(900):
        x, y = rng.uniform(20, w - 20, 2)
        ang = -math.pi / 2 + rng.uniform(-0.5, 0.5)
        ln = rng.uniform(6, 14)
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.line_to(x + math.cos(ang) * ln, y + math.sin(ang) * ln)
        ctx.set_line_width(1.5)
        P.set_src(ctx, P.shade(P.GRASS_B, 1.2 if rng.random() < 0.5 else 0.8)[:3] + (0.5,))
        ctx.stroke()
    return surf


def draw_objects(root):
    out = []
    out.append(save(barrier(70, 995), root, 'barrier.png'))
    out.append(save(barrier(995, 70), root, 'barrier_l.png'))
    out.append(save(gravel(11), root, 'obst1.png'))
    out.append(save(tyre_wall(), root, 'obst2.png'))
    out.append(save(grandstand(), root, 'obst3.png'))
    out.append(save(oil(13), root, 'obst4.png'))
    out.append(save(puddle(14), root, 'obst5.png'))
    out.append(save(tree(), root, 'tree.png'))
    out.append(save(rock(CAT.ROCK1, (297, 248), 1), root, 'rock1.png'))
    out.append(save(rock(CAT.ROCK3, (120, 99), 2), root, 'rock3.png'))
    out.append(save(blockade(), root, 'blockade.png'))
    out.append(save(finish_line(), root, 'finish.png'))
    out.append(save(unlock_line(), root, 'unlock.png'))
    out.append(save(path_point(), root, 'point.png'))
    out.append(save(grass_patch(15), root, 'grass1.png'))
    return out
