"""Pictures of the objects the tracks place: barriers, obstacles, trees, rocks,
the finish, unlock and blockade lines, path points and grass patches.

Flat top-down look with soft shadows, in the game's palette. Every picture is
drawn at its natural size; everything outside the drawn shapes is transparent.
The sensor outlines of the catalogue (catalogue.py) are drawn on exactly.
"""

import math

import cairo
import numpy as np

import catalogue as CAT
from pieces import ROAD_W
from art.common import (CYAN, GRASS_A, GRASS_B, KERB_RED, KERB_WHITE, NAVY, ORANGE, hexc, new, pnoise,
                        polyline_path, rounded_rect, set_src, shade, smooth_closed, with_shadow)
from textures import texture


def _blob_outline(a, b, p, n=96):
    return CAT.superellipse(a, b, 0, n, p=p)


def barrier(w, h):
    """A wall of red and white blocks; blocks repeat every 995/8 so runs join up."""
    surf, ctx = new(w, h)
    horizontal = w > h
    if horizontal:
        ctx.translate(0, h)
        ctx.rotate(-math.pi / 2)
        w, h = h, w
    # now drawing an upright 70 x 995 wall
    blk = 995.0 / 8.0
    for i in range(8):
        set_src(ctx, KERB_RED if i % 2 == 0 else KERB_WHITE)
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
        set_src(ctx, (0, 0, 0, 0.25))
        ctx.stroke()
    return surf


def gravel(seed):
    w, h = 560, 538
    surf, ctx = new(w, h)
    ctx.translate(w / 2, h / 2)
    out = _blob_outline(CAT.GRAVEL['a'], CAT.GRAVEL['b'], CAT.GRAVEL['p'])
    rng = np.random.default_rng(seed)
    f = 0.5 * pnoise(rng, 256, 10) + 0.5 * pnoise(rng, 256, 1.2)
    base = np.array(hexc('#c8b48f')[:3], np.float32)
    field = base[None, None] * (1 + 0.07 * f[..., None])
    grit = rng.random((256, 256))
    field += ((grit > 0.93)[..., None] * 0.10) - ((grit < 0.06)[..., None] * 0.14)
    polyline_path(ctx, out, close=True)
    ctx.set_source(texture(field))
    ctx.fill_preserve()
    ctx.set_line_width(10)
    set_src(ctx, (0.45, 0.38, 0.28, 0.35))
    ctx.stroke()
    # raked lines
    ctx.save()
    polyline_path(ctx, out, close=True)
    ctx.clip()
    for k in range(-12, 13):
        ctx.new_path()
        ctx.move_to(-300, k * 22 - 30)
        ctx.curve_to(-100, k * 22 + 10, 100, k * 22 - 10, 300, k * 22 + 30)
        ctx.set_line_width(2)
        set_src(ctx, (1, 1, 1, 0.10))
        ctx.stroke()
    ctx.restore()
    return surf


def _tyre(ctx, x, y, r, top):
    ctx.new_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    set_src(ctx, (0.07, 0.07, 0.08, 1))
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
    set_src(ctx, top)
    ctx.fill()
    ctx.new_path()
    ctx.arc(x, y, r * 0.22, 0, 2 * math.pi)
    set_src(ctx, (0.05, 0.05, 0.05, 1))
    ctx.fill()


def tyre_wall():
    """Stacks of tyres the size a car's tyres are (a third of its 64 px width),
    packed in staggered rows over the wall's outline, in bands of red and white."""
    w, h = 1024, 256
    surf, ctx = new(w, h)
    ctx.translate(w / 2, h / 2 - 4)
    tw, td = CAT.TYRES
    r = 11.0
    pitch = 2 * r + 1
    row_step = r * 1.8
    rows = int((2 * td - 2 * r) // row_step) + 1
    y_first = -(rows - 1) * row_step / 2
    for row in range(rows):
        y = y_first + row * row_step
        # the outline's cut corners: 45 degrees from 0.6 of the depth on
        reach = tw - max(0.0, abs(y) + r - 0.6 * td) - r
        dx = pitch / 2 if row % 2 else 0.0
        n = int((2 * reach - dx) // pitch) + 1
        x0 = -reach + dx
        for i in range(n):
            x = x0 + i * pitch
            if x > reach:
                break
            top = KERB_WHITE if int((x + tw) // (4 * pitch)) % 2 else KERB_RED
            _tyre(ctx, x, y, r - 0.5, top)
    return with_shadow(surf, sigma=6, dx=6, dy=9, opacity=0.5)


def grandstand():
    w, h = 1024, 256
    surf, ctx = new(w, h)
    ctx.translate(w / 2, h / 2 - 4)
    sw, sd = CAT.STAND
    rounded_rect(ctx, -sw, -sd, 2 * sw, 2 * sd, 10)
    set_src(ctx, NAVY)
    ctx.fill()
    # roof panels
    n = 12
    pw = (2 * sw - 20) / n
    for i in range(n):
        c = ORANGE if i % 2 == 0 else CYAN
        rounded_rect(ctx, -sw + 10 + i * pw + 2, -sd + 10, pw - 4, 2 * sd - 44, 4)
        set_src(ctx, c)
        ctx.fill()
        rounded_rect(ctx, -sw + 10 + i * pw + 2, -sd + 10, pw - 4, 18, 4)
        set_src(ctx, (1, 1, 1, 0.25))
        ctx.fill()
    # front edge with spectators' dots
    ctx.rectangle(-sw + 8, sd - 30, 2 * sw - 16, 22)
    set_src(ctx, (0.85, 0.86, 0.88, 1))
    ctx.fill()
    rng = np.random.default_rng(7)
    for x in np.arange(-sw + 16, sw - 12, 13):
        ctx.new_path()
        ctx.arc(x + rng.uniform(-3, 3), sd - 19 + rng.uniform(-4, 4), 4.5, 0, 2 * math.pi)
        col = [KERB_RED, CYAN, ORANGE, (0.2, 0.3, 0.8, 1), (0.95, 0.85, 0.3, 1)][rng.integers(5)]
        set_src(ctx, col)
        ctx.fill()
    return with_shadow(surf, sigma=8, dx=6, dy=10, opacity=0.5)


def _ellipse_path(ctx, cx, cy, rx, ry, angle=0.0):
    """Starts a new path: the ellipse of radii rx, ry about (cx, cy), turned by angle."""
    ctx.new_path()
    ctx.save()
    ctx.translate(cx, cy)
    if angle:
        ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def _wobbly_ellipse(rng, a, b, count, wobble):
    """count points round the ellipse of radii a, b, each at a random 80% to 80% + wobble of the way out."""
    pts = []
    for k in range(count):
        t = 2 * math.pi * k / count
        f = 0.80 + wobble * rng.random()
        pts.append((a * f * math.cos(t), b * f * math.sin(t)))
    return pts


def oil(seed):
    w, h = 512, 128
    surf, ctx = new(w, h)
    ctx.translate(w / 2, h / 2)
    rng = np.random.default_rng(seed)
    a, b = CAT.OIL['a'], CAT.OIL['b']
    # irregular slick inside the sensor ellipse
    smooth_closed(ctx, _wobbly_ellipse(rng, a, b, 28, 0.16))
    g = cairo.RadialGradient(-40, -10, 5, 0, 0, a)
    g.add_color_stop_rgba(0, 0.16, 0.14, 0.18, 0.95)
    g.add_color_stop_rgba(1, 0.04, 0.04, 0.05, 0.92)
    ctx.set_source(g)
    ctx.fill()
    # rainbow sheen
    for i, c in enumerate([(0.6, 0.2, 0.8), (0.2, 0.6, 0.9), (0.3, 0.8, 0.5), (0.9, 0.7, 0.2)]):
        _ellipse_path(ctx, -60 + 30 * i, -6 + 3 * i, 110 - 14 * i, 22 - 3 * i)
        ctx.set_line_width(3)
        set_src(ctx, (c[0], c[1], c[2], 0.25))
        ctx.stroke()
    for x, y, r in ((120, -14, 10), (-150, 18, 7), (40, 24, 6)):
        ctx.new_path()
        ctx.arc(x, y, r, 0, 2 * math.pi)
        set_src(ctx, (1, 1, 1, 0.12))
        ctx.fill()
    return surf


def puddle(seed):
    w, h = 512, 512
    surf, ctx = new(w, h)
    ctx.translate(w / 2, h / 2)
    rng = np.random.default_rng(seed)
    a, b, p = CAT.PUDDLE['a'], CAT.PUDDLE['b'], CAT.PUDDLE['p']
    rim = _blob_outline(a, b, p)
    polyline_path(ctx, rim, close=True)
    set_src(ctx, (0.45, 0.36, 0.24, 0.85))
    ctx.fill()
    smooth_closed(ctx, _wobbly_ellipse(rng, a, b, 30, 0.1))
    g = cairo.LinearGradient(-a, -b, a, b)
    g.add_color_stop_rgba(0, 0.42, 0.62, 0.72, 0.95)
    g.add_color_stop_rgba(1, 0.18, 0.34, 0.46, 0.95)
    ctx.set_source(g)
    ctx.fill()
    for k in range(4):
        _ellipse_path(ctx, 30 - 20 * k, 20 - 10 * k, 60 + 38 * k, 50 + 32 * k)
        ctx.set_line_width(3)
        set_src(ctx, (1, 1, 1, 0.16 - 0.03 * k))
        ctx.stroke()
    _ellipse_path(ctx, -70, -80, 70, 16, angle=-0.5)
    set_src(ctx, (1, 1, 1, 0.28))
    ctx.fill()
    return surf


def tree():
    w, h = 150, 138
    surf, ctx = new(w, h)
    cx, cy = w / 2 - 4, h / 2 - 5
    blobs = [(0, 0, 52), (-26, -14, 30), (24, -18, 28), (-20, 22, 30), (26, 18, 30), (2, -30, 24)]
    for dx, dy, r in blobs:
        ctx.new_path()
        ctx.arc(cx + dx, cy + dy, r, 0, 2 * math.pi)
        set_src(ctx, shade(GRASS_A, 0.78))
        ctx.fill()
    for dx, dy, r in blobs:
        g = cairo.RadialGradient(cx + dx - r * 0.35, cy + dy - r * 0.35, 1, cx + dx, cy + dy, r)
        g.add_color_stop_rgba(0, *shade(GRASS_B, 1.25)[:3], 1)
        g.add_color_stop_rgba(0.7, *GRASS_B[:3], 0.9)
        g.add_color_stop_rgba(1, *shade(GRASS_A, 0.85)[:3], 0.0)
        ctx.new_path()
        ctx.arc(cx + dx, cy + dy, r * 0.92, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    return with_shadow(surf, sigma=5, dx=5, dy=6, opacity=0.5)


def rock(points, size, seed):
    w, h = size
    surf, ctx = new(w, h)
    ctx.translate(w / 2 - 3, h / 2 - 4)
    pts = [tuple(p) for p in points]
    smooth_closed(ctx, pts, tension=0.6)
    set_src(ctx, (0.50, 0.50, 0.52, 1))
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
        set_src(ctx, (v, v, v * 1.03, 0.9))
        ctx.fill()
    smooth_closed(ctx, pts, tension=0.6)
    ctx.set_line_width(3)
    set_src(ctx, (0.2, 0.2, 0.22, 0.6))
    ctx.stroke()
    return with_shadow(surf, sigma=4, dx=4, dy=5, opacity=0.5)


def blockade():
    w, h = 1024, 64
    surf, ctx = new(w, h)
    # the boom
    ctx.save()
    rounded_rect(ctx, 40, 16, w - 80, 32, 6)
    ctx.clip()
    set_src(ctx, KERB_WHITE)
    ctx.paint()
    for x in range(-40, w + 40, 64):
        ctx.new_path()
        ctx.move_to(x, 64)
        ctx.line_to(x + 32, 64)
        ctx.line_to(x + 64, 0)
        ctx.line_to(x + 32, 0)
        ctx.close_path()
        set_src(ctx, ORANGE)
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
        rounded_rect(ctx, x + 2, 2, 60, 60, 8)
        set_src(ctx, (0.22, 0.24, 0.28, 1))
        ctx.fill()
        rounded_rect(ctx, x + 8, 8, 48, 48, 6)
        set_src(ctx, (0.33, 0.35, 0.40, 1))
        ctx.fill()
        g = cairo.RadialGradient(x + 32, 32, 2, x + 32, 32, 16)
        g.add_color_stop_rgba(0, 1, 0.95, 0.7, 1)
        g.add_color_stop_rgba(1, *ORANGE[:3], 1)
        ctx.new_path()
        ctx.arc(x + 32, 32, 14, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()
    return surf


def finish_line():
    w, h = 600, 211
    surf, ctx = new(w, h)
    # chequered strip across the tarmac only, from kerb to kerb (the picture
    # is wider than the road: the gantry's legs stand on the grass)
    cols, rows = 14, 3
    sq = ROAD_W / cols
    x0 = (w - ROAD_W) / 2
    y0 = h / 2 - rows * sq / 2 + 18
    for i in range(cols):
        for j in range(rows):
            ctx.rectangle(x0 + i * sq, y0 + j * sq, sq, sq)
            set_src(ctx, (0.97, 0.97, 0.97, 1) if (i + j) % 2 else (0.06, 0.06, 0.07, 1))
            ctx.fill()
    # gantry over the line, its shadow falling on the strip
    bar = 26
    gy = 22
    for x0, y0_, a in ((8, gy + 18, 0.35),):
        ctx.rectangle(x0, y0_ + 50, w - 16, bar)
        set_src(ctx, (0, 0, 0, a))
        ctx.fill()
    ctx.rectangle(0, gy, w, bar)
    set_src(ctx, (0.20, 0.22, 0.26, 1))
    ctx.fill()
    for i in range(0, w, 24):
        ctx.new_path()
        ctx.move_to(i, gy)
        ctx.line_to(i + 12, gy + bar)
        ctx.line_to(i + 24, gy)
        ctx.set_line_width(2)
        set_src(ctx, (0.5, 0.53, 0.6, 1))
        ctx.stroke()
    ctx.rectangle(0, gy + bar - 6, w, 6)
    set_src(ctx, ORANGE)
    ctx.fill()
    for x in (0, w - 34):
        rounded_rect(ctx, x, gy - 12, 34, bar + 24, 5)
        set_src(ctx, (0.14, 0.15, 0.18, 1))
        ctx.fill()
    return surf


def unlock_line():
    w, h = 1024, 64
    surf, ctx = new(w, h)
    # light beam between two posts
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0.25, *CYAN[:3], 0.0)
    g.add_color_stop_rgba(0.5, *CYAN[:3], 0.55)
    g.add_color_stop_rgba(0.75, *CYAN[:3], 0.0)
    ctx.rectangle(40, 0, w - 80, h)
    ctx.set_source(g)
    ctx.fill()
    ctx.rectangle(40, h / 2 - 3, w - 80, 6)
    set_src(ctx, (0.85, 1.0, 1.0, 0.9))
    ctx.fill()
    for x in range(60, w - 60, 48):
        ctx.new_path()
        ctx.move_to(x, h / 2 - 12)
        ctx.line_to(x + 10, h / 2)
        ctx.line_to(x, h / 2 + 12)
        ctx.set_line_width(3)
        set_src(ctx, (1, 1, 1, 0.5))
        ctx.stroke()
    for x in (0, w - 48):
        rounded_rect(ctx, x + 4, 8, 40, 48, 8)
        set_src(ctx, (0.18, 0.2, 0.24, 1))
        ctx.fill()
        ctx.new_path()
        ctx.arc(x + 24, 32, 10, 0, 2 * math.pi)
        set_src(ctx, CYAN)
        ctx.fill()
    return surf


def path_point():
    w = 256
    surf, ctx = new(w, w)
    c = w / 2
    ctx.new_path()
    ctx.arc(c, c, 118, 0, 2 * math.pi)
    set_src(ctx, (*CYAN[:3], 0.18))
    ctx.fill()
    ctx.new_path()
    ctx.arc(c, c, 112, 0, 2 * math.pi)
    ctx.set_line_width(12)
    set_src(ctx, (*CYAN[:3], 0.9))
    ctx.stroke()
    ctx.new_path()
    ctx.arc(c, c, 26, 0, 2 * math.pi)
    set_src(ctx, (1, 1, 1, 0.95))
    ctx.fill()
    return surf


def grass_patch(seed):
    w = 590
    surf, ctx = new(w, w)
    rng = np.random.default_rng(seed)
    f = 0.6 * pnoise(rng, 295, 12) + 0.4 * pnoise(rng, 295, 2)
    a = np.array(GRASS_A[:3], np.float32)
    b = np.array(GRASS_B[:3], np.float32)
    t = np.clip(0.5 + 0.35 * f, 0, 1)[..., None]
    field = a + (b - a) * t
    pat = texture(field)
    pat.set_matrix(cairo.Matrix(xx=0.5, yy=0.5))
    rounded_rect(ctx, 6, 6, w - 12, w - 12, 60)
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
        set_src(ctx, shade(GRASS_B, 1.2 if rng.random() < 0.5 else 0.8)[:3] + (0.5,))
        ctx.stroke()
    return surf


def object_pictures():
    """(file name, surface) of every object the tracks place."""
    yield 'barrier.png', barrier(70, 995)
    yield 'barrier_l.png', barrier(995, 70)
    yield 'obst1.png', gravel(11)
    yield 'obst2.png', tyre_wall()
    yield 'obst3.png', grandstand()
    yield 'obst4.png', oil(13)
    yield 'obst5.png', puddle(14)
    yield 'tree.png', tree()
    yield 'rock1.png', rock(CAT.ROCK1, (297, 248), 1)
    yield 'rock3.png', rock(CAT.ROCK3, (120, 99), 2)
    yield 'blockade.png', blockade()
    yield 'finish.png', finish_line()
    yield 'unlock.png', unlock_line()
    yield 'point.png', path_point()
    yield 'grass1.png', grass_patch(15)
