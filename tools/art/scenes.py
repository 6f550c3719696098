"""Full-screen pictures: the title (JPEG), the menu background and its overlay.

The title and menu background are 1720x968 so that they cover a 21:9 window
(1680 wide) and a 4:3 one (960 tall) around a 1280x720 screen; everything that
matters sits inside the middle 1280x720 (x 220..1500, y 124..844).
"""

import math

import cairo
import numpy as np

from . import cars, tiles
from .common import (ASPHALT, CYAN, KERB_RED, KERB_WHITE, NAVY, ORANGE, OUTLINE, blur, from_array,
                     hexc, lin_grad, new, paint_surface, pnoise, rad_grad, rounded_rect,
                     save, save_jpeg, shade, to_array, with_alpha, with_shadow)

FULL_W, FULL_H = 1720, 968
SAFE_X, SAFE_Y = (FULL_W - 1280) // 2, (FULL_H - 720) // 2


# ------------------------------------------------------------- spline -------

def catmull(pts, samples=40):
    """Closed Catmull-Rom curve -> list of (x, y, tx, ty) with unit tangents."""
    out = []
    n = len(pts)
    for i in range(n):
        p0, p1, p2, p3 = (np.array(pts[(i + k) % n], float) for k in (-1, 0, 1, 2))
        for j in range(samples):
            t = j / samples
            t2, t3 = t * t, t * t * t
            p = 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * t3)
            d = 0.5 * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t +
                       3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t2)
            d /= np.linalg.norm(d) + 1e-9
            out.append((p[0], p[1], d[0], d[1]))
    return out


def poly_path(ctx, samples, close=True):
    ctx.move_to(samples[0][0], samples[0][1])
    for x, y, _, _ in samples[1:]:
        ctx.line_to(x, y)
    if close:
        ctx.close_path()


def nearest(samples, x, y):
    d = [(sx - x) ** 2 + (sy - y) ** 2 for sx, sy, _, _ in samples]
    return samples[int(np.argmin(d))]


def offset(samples, dist):
    return [(x - ty * dist, y + tx * dist, tx, ty) for x, y, tx, ty in samples]


# ------------------------------------------------------------ title ---------

LOOP = [(860, 745), (1260, 718), (1545, 610), (1650, 400), (1575, 170), (1290, 52), (860, 34),
        (430, 52), (150, 170), (72, 405), (175, 615), (460, 722)]
ROAD = 232
KERB = 22


def tiled(tile_rgb, w, h):
    reps = (h // tile_rgb.shape[0] + 1, w // tile_rgb.shape[1] + 1, 1)
    return np.tile(tile_rgb, reps)[:h, :w]


def tree(ctx, x, y, r, rng):
    """Top-down tree canopy: a few overlapping leafy discs."""
    base = hexc(['#2f6b2c', '#3a7a33', '#2c5e2e', '#447f34'][rng.integers(4)])
    blobs = [(x + rng.uniform(-0.45, 0.45) * r, y + rng.uniform(-0.45, 0.45) * r, r * rng.uniform(0.5, 0.7))
             for _ in range(6)]
    for bx, by, br in blobs:
        ctx.arc(bx, by, br, 0, 2 * math.pi)
        ctx.set_source(rad_grad(bx, by, 0, br, [(0, shade(base, 1.25)), (0.7, base), (1, shade(base, 0.7))],
                                fx=bx - br * 0.35, fy=by - br * 0.35))
        ctx.fill()


def shadowed(w, h, draw, sigma, dx, dy, opacity):
    s, ctx = new(w, h)
    draw(ctx)
    return with_shadow(s, sigma=sigma, dx=dx, dy=dy, opacity=opacity)


def draw_track(ctx, samples, rng):
    # run-off sand outside the right-hand corner
    ctx.save()
    ctx.translate(1735, 420)
    ctx.scale(1.0, 1.5)
    ctx.arc(0, 0, 160, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rad_grad(1735, 420, 0, 240, [(0, hexc('#dcc38e')), (0.8, hexc('#d3b77e')),
                                                (1, hexc('#cdb078', 0))]))
    ctx.fill()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    # soft shadow of the road edge
    poly_path(ctx, samples)
    ctx.set_line_width(ROAD + 2 * KERB + 10)
    ctx.set_source_rgba(0, 0, 0, 0.18)
    ctx.stroke()
    # kerbs: white ring, red dashes over it
    poly_path(ctx, samples)
    ctx.set_line_width(ROAD + 2 * KERB)
    ctx.set_source_rgba(*KERB_WHITE)
    ctx.stroke()
    poly_path(ctx, samples)
    ctx.set_dash([38, 38])
    ctx.set_source_rgba(*KERB_RED)
    ctx.stroke()
    ctx.set_dash([])
    # asphalt
    poly_path(ctx, samples)
    ctx.set_line_width(ROAD)
    ctx.set_source_rgba(*ASPHALT)
    ctx.stroke()
    # white edge lines
    for side in (-1, 1):
        poly_path(ctx, offset(samples, side * (ROAD / 2 - 12)))
        ctx.set_line_width(5)
        ctx.set_source_rgba(0.95, 0.95, 0.95, 0.85)
        ctx.stroke()
    # darker racing line where the rubber goes down
    poly_path(ctx, offset(samples, 25))
    ctx.set_line_width(70)
    ctx.set_source_rgba(0, 0, 0, 0.10)
    ctx.stroke()


def draw_start_line(ctx, samples, at):
    x, y, tx, ty = nearest(samples, *at)
    nx, ny = -ty, tx
    cells, depth = 10, 2
    size = (ROAD - 24) / cells
    for i in range(cells):
        for j in range(depth):
            if (i + j) % 2:
                continue
            u = -(ROAD - 24) / 2 + i * size
            v = j * size - size
            ctx.move_to(x + nx * u + tx * v, y + ny * u + ty * v)
            ctx.line_to(x + nx * (u + size) + tx * v, y + ny * (u + size) + ty * v)
            ctx.line_to(x + nx * (u + size) + tx * (v + size), y + ny * (u + size) + ty * (v + size))
            ctx.line_to(x + nx * u + tx * (v + size), y + ny * u + ty * (v + size))
            ctx.close_path()
    ctx.set_source_rgba(0.96, 0.96, 0.96, 0.92)
    ctx.fill()


def skid(ctx, samples, i0, i1, off, alpha=0.22):
    seg = offset(samples[i0:i1], off)
    for k in (-11, 11):
        poly_path(ctx, offset(seg, k), close=False)
        ctx.set_line_width(7)
        ctx.set_source_rgba(0.05, 0.05, 0.06, alpha)
        ctx.stroke()


def place_car(ctx, car_surf, x, y, heading, scale_factor=1.0):
    """Draws a nose-up car picture centred at (x, y) turned to heading (radians, 0 = right)."""
    w, h = car_surf.get_width(), car_surf.get_height()
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(heading + math.pi / 2)
    ctx.scale(scale_factor, scale_factor)
    ctx.set_source_surface(car_surf, -w / 2, -h / 2)
    ctx.get_source().set_filter(cairo.FILTER_BEST)
    ctx.paint()
    ctx.restore()


def speed_lines(ctx, x, y, tx, ty, length, spread, rng, n=7):
    nx, ny = -ty, tx
    for _ in range(n):
        o = rng.uniform(-spread, spread)
        l0 = rng.uniform(0.2, 0.5) * length
        l1 = l0 + rng.uniform(0.4, 1.0) * length
        sx, sy = x + nx * o - tx * l0, y + ny * o - ty * l0
        ex, ey = x + nx * o - tx * l1, y + ny * o - ty * l1
        g = lin_grad(sx, sy, ex, ey, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))])
        ctx.move_to(sx, sy)
        ctx.line_to(ex, ey)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(rng.uniform(2.5, 5))
        ctx.set_source(g)
        ctx.stroke()


# Where the title screen writes "tap to play!" over the picture: twelve 50x64
# glyphs centred on the screen, their middle 100 above its bottom, so on a
# 1280x720 screen x 340..940 and y 588..652 (a taller screen moves it down,
# never sideways). With a margin, in picture pixels. The cars and their speed
# lines keep out of it, or the line would be hard to read.
TAP_LINE = (SAFE_X + 330, SAFE_Y + 570, SAFE_X + 950, SAFE_Y + 665)

# The two cars, side by side as they turn into the right-hand bend, to the right
# of that line: the rival on the outside half a length behind, the hypercar on
# the inside. Each is (picture, the point of the road it is nearest to, how far
# off the middle of the road it drives, + is the outside), drawn at CAR_SCALE
# times their 64x128 size.
TITLE_CARS = (('car5', (1345, 700), 50), ('car20', (1395, 686), -48))
CAR_SCALE = 1.35
SPEED_LINES = (88, 60, 26)  # how far behind the car's middle they start, length, spread either side


def traffic(samples, road_mask, rng):
    """The cars with their speed lines, on a layer of their own. Fails if any of it
    strays off the road, out of the middle 1280x720 or under the tap-to-play line."""
    layer, ctx = new(FULL_W, FULL_H)
    designs = cars.car_designs()
    back, length, spread = SPEED_LINES
    placed = []
    for name, at, off in TITLE_CARS:
        x, y, tx, ty = nearest(samples, *at)
        px, py = x - ty * off, y + tx * off
        speed_lines(ctx, px - tx * back, py - ty * back, tx, ty, length, spread, rng)
        placed.append((cars.render(designs[name], 4), px, py, math.atan2(ty, tx)))
    for car, px, py, heading in placed:
        place_car(ctx, car, px, py, heading, CAR_SCALE / 4)
    alpha = to_array(layer)[..., 3]
    x0, y0, x1, y1 = TAP_LINE
    if alpha[y0:y1, x0:x1].max() > 0.02:
        raise RuntimeError('title: a car or its speed lines lie under the tap-to-play line')
    inside = np.zeros_like(alpha, bool)
    inside[SAFE_Y:SAFE_Y + 720, SAFE_X:SAFE_X + 1280] = True
    if alpha[~inside].max() > 0.02:
        raise RuntimeError('title: a car reaches out of the middle 1280x720')
    off_road = alpha * (1 - to_array(road_mask)[..., 3])
    if off_road.max() > 0.1:
        raise RuntimeError('title: a car runs off the road')
    return layer


def title_text(w, h, cx, cy):
    """'APEX LOOP' in two-tone bold italic with a layered outline."""
    s, ctx = new(w, h)
    ctx.select_font_face('DejaVu Sans', cairo.FONT_SLANT_OBLIQUE, cairo.FONT_WEIGHT_BOLD)
    size = 158
    ctx.set_font_size(size)
    words = [('APEX', ORANGE, hexc('#ffd36a'), hexc('#d2540a')), ('LOOP', CYAN, hexc('#b9f3fb'), hexc('#127f95'))]
    gap = size * 0.32
    widths = [ctx.text_extents(t).x_advance for t, *_ in words]
    total = sum(widths) + gap
    ext = ctx.text_extents('APEXLOOP')
    base = cy - ext.height / 2 - ext.y_bearing
    x = cx - total / 2
    paths = []
    for (t, mid, top, bot), wd in zip(words, widths):
        ctx.move_to(x, base)
        ctx.text_path(t)
        paths.append((ctx.copy_path(), mid, top, bot))
        ctx.new_path()
        x += wd + gap
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    # outer navy rim, then a white inner rim, then the fill
    for lw, col in ((34, NAVY), (26, OUTLINE), (12, (1, 1, 1, 1))):
        for p, *_ in paths:
            ctx.append_path(p)
        ctx.set_line_width(lw)
        ctx.set_source_rgba(*col)
        ctx.stroke()
    top_y = base + ext.y_bearing
    for p, mid, top, bot in paths:
        ctx.append_path(p)
        ctx.set_source(lin_grad(0, top_y, 0, base, [(0, top), (0.48, mid), (0.52, shade(mid, 0.88)), (1, bot)]))
        ctx.fill()
    # gloss across the upper half of the letters
    ctx.save()
    for p, *_ in paths:
        ctx.append_path(p)
    ctx.clip()
    ctx.rectangle(0, top_y, w, (base - top_y) * 0.45)
    ctx.set_source(lin_grad(0, top_y, 0, top_y + (base - top_y) * 0.45, [(0, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0.1))]))
    ctx.fill()
    ctx.restore()
    # underline swoosh
    y0 = base + 40
    ctx.move_to(cx - total / 2 + 30, y0 + 14)
    ctx.curve_to(cx - 200, y0 - 6, cx + 200, y0 - 6, cx + total / 2 + 40, y0 - 8)
    ctx.curve_to(cx + 200, y0 + 10, cx - 200, y0 + 14, cx - total / 2 + 30, y0 + 14)
    ctx.close_path()
    p = ctx.copy_path()
    ctx.set_line_width(8)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(p)
    ctx.set_source(lin_grad(cx - total / 2, 0, cx + total / 2, 0, [(0, ORANGE), (0.5, (1, 1, 1, 1)), (1, CYAN)]))
    ctx.fill()
    return with_shadow(s, sigma=9, dx=6, dy=12, opacity=0.6)


def title():
    rng = np.random.default_rng(7)
    w, h = FULL_W, FULL_H
    grass_rgb = tiles.grass(np.random.default_rng(11))
    base = np.ones((h, w, 4), np.float32)
    base[..., :3] = tiled(grass_rgb, w, h)
    # mowing stripes
    yy, xx = np.mgrid[0:h, 0:w]
    stripes = ((xx + yy * 0.45) // 90 % 2).astype(np.float32)
    base[..., :3] *= (1.0 + 0.045 * (stripes - 0.5))[..., None]
    surf = from_array(base, opaque=True)
    ctx = cairo.Context(surf)

    samples = catmull(LOOP, 60)
    draw_track(ctx, samples, rng)

    # asphalt grain inside the road
    grain = pnoise(rng, 640, 0.9)
    gs = np.zeros((640, 640, 4), np.float32)
    g = np.clip(grain * 0.5, -1, 1)
    gs[..., 3] = np.abs(g) * 0.12
    gs[..., :3] = (g > 0)[..., None] * gs[..., 3:4]
    gsurf = from_array(gs)
    road_mask, mctx = new(w, h)
    poly_path(mctx, samples)
    mctx.set_line_width(ROAD)
    mctx.set_source_rgba(1, 1, 1, 1)
    mctx.stroke()
    ctx.save()
    pat = cairo.SurfacePattern(gsurf)
    pat.set_extend(cairo.EXTEND_REPEAT)
    ctx.set_source(pat)
    ctx.mask_surface(road_mask, 0, 0)
    ctx.restore()

    draw_start_line(ctx, samples, (420, 735))
    # tyre marks into and out of the corners
    n = len(samples)
    skid(ctx, samples, int(n * 0.04), int(n * 0.2), 30, 0.18)
    skid(ctx, samples, int(n * 0.12), int(n * 0.19), -40, 0.14)
    skid(ctx, samples, int(n * 0.86), int(n * 0.97), 20, 0.16)

    # trees around the outside and a few inside the loop, clear of the title
    trees, tctx = new(w, h)
    spots = [(60, 80, 70), (180, 40, 55), (40, 880, 80), (200, 930, 60), (1660, 900, 75), (1520, 950, 55),
             (1690, 60, 70), (1560, 20, 50), (330, 900, 45), (1400, 930, 50), (40, 560, 60), (20, 300, 55),
             (330, 270, 50), (390, 560, 40), (1330, 250, 45), (1280, 560, 55), (1700, 700, 50),
             (980, 940, 45), (700, 950, 40)]
    for x, y, r in spots:
        tree(tctx, x, y, r, rng)
    paint_surface(ctx, with_shadow(trees, sigma=10, dx=14, dy=16, opacity=0.45))

    # the two cars, clear of the line the title screen writes
    paint_surface(ctx, traffic(samples, road_mask, rng))

    # darken the edges a little, brighten the middle
    vign, vctx = new(w, h)
    vctx.set_source(rad_grad(w / 2, h / 2, h * 0.35, w * 0.62, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.45))]))
    vctx.paint()
    paint_surface(ctx, vign)
    # a soft dark halo behind the title for contrast
    halo, hctx = new(w, h)
    hctx.save()
    hctx.translate(w / 2, 400)
    hctx.scale(1.0, 0.32)
    hctx.arc(0, 0, 640, 0, 2 * math.pi)
    hctx.restore()
    hctx.set_source(rad_grad(w / 2, 400, 0, 640,
                             [(0, with_alpha(NAVY, 0.5)), (0.6, with_alpha(NAVY, 0.35)), (1, with_alpha(NAVY, 0))]))
    hctx.fill()
    halo_arr = blur(to_array(halo), 30)
    paint_surface(ctx, from_array(halo_arr))
    paint_surface(ctx, title_text(w, h, w / 2, 372))
    save_jpeg(surf, 'Images', 'title.jpg', quality=90)


# ----------------------------------------------------------- menu pictures --

def main_bg():
    """Blurred dark asphalt with diagonal racing stripes; quiet behind buttons."""
    rng = np.random.default_rng(21)
    w, h = FULL_W, FULL_H
    noise = tiles.fbm(rng, 640, (1.0, 4.0), (1.0, 0.5))
    tex = tiled(noise[..., None], w, h)[..., 0]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    t = (xx / w * 0.4 + yy / h * 0.6)
    base = np.array(NAVY[:3]) * (1 - t[..., None]) + np.array(shade(ASPHALT, 0.85)[:3]) * t[..., None]
    rgb = base * (1.0 + 0.05 * tex[..., None])
    arr = np.ones((h, w, 4), np.float32)
    arr[..., :3] = rgb
    surf = from_array(arr, opaque=True)
    ctx = cairo.Context(surf)

    # diagonal stripes, drawn sharp then blurred as if seen at speed
    st, sctx = new(w, h)
    sctx.translate(w / 2, h / 2)
    sctx.rotate(math.radians(-28))
    bands = [(-260, 120, ORANGE, 0.55), (-120, 26, (1, 1, 1, 1), 0.35), (-70, 60, CYAN, 0.45),
             (330, 36, ORANGE, 0.25), (390, 12, (1, 1, 1, 1), 0.2)]
    for off, wd, col, a in bands:
        sctx.rectangle(-w, off, 2 * w, wd)
        sctx.set_source_rgba(col[0], col[1], col[2], a)
        sctx.fill()
    # a faded chequer at the right
    cell = 46
    for i in range(-4, 12):
        for j in range(-7, 7):
            if (i + j) % 2 == 0:
                sctx.rectangle(520 + i * cell, j * cell, cell, cell)
    sctx.set_source(lin_grad(520, 0, 520 + 16 * cell, 0, [(0, (1, 1, 1, 0.0)), (0.5, (1, 1, 1, 0.07)),
                                                          (1, (1, 1, 1, 0.0))]))
    sctx.fill()
    sa = blur(to_array(st), 7)
    paint_surface(ctx, from_array(sa))
    # vignette
    ctx.set_source(rad_grad(w / 2, h / 2, h * 0.3, w * 0.65, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    ctx.paint()
    save(surf, 'Images', 'main_bg.png')


def overlay_bg():
    """1280x720, mostly transparent: vignette and a faint frame round the middle."""
    w, h = 1280, 720
    s, ctx = new(w, h)
    ctx.set_source(rad_grad(w / 2, h / 2, h * 0.42, w * 0.72, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.5))]))
    ctx.paint()
    x, y, pw, ph, r = 48, 40, w - 96, h - 80, 34
    rounded_rect(ctx, x, y, pw, ph, r)
    ctx.set_source_rgba(NAVY[0], NAVY[1], NAVY[2], 0.10)
    ctx.fill()
    rounded_rect(ctx, x, y, pw, ph, r)
    ctx.set_line_width(2)
    ctx.set_source_rgba(1, 1, 1, 0.14)
    ctx.stroke()
    rounded_rect(ctx, x + 6, y + 6, pw - 12, ph - 12, r - 6)
    ctx.set_line_width(1)
    ctx.set_source_rgba(0, 0, 0, 0.18)
    ctx.stroke()
    # corner accents
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(5)
    L = 70
    for (cx, cy, sx, sy, col) in ((x, y, 1, 1, ORANGE), (x + pw, y, -1, 1, CYAN),
                                  (x, y + ph, 1, -1, CYAN), (x + pw, y + ph, -1, -1, ORANGE)):
        ctx.move_to(cx + sx * (r + L), cy)
        ctx.line_to(cx + sx * r, cy)
        ctx.curve_to(cx + sx * r * 0.45, cy, cx, cy + sy * r * 0.45, cx, cy + sy * r)
        ctx.line_to(cx, cy + sy * (r + L))
        ctx.set_source_rgba(col[0], col[1], col[2], 0.6)
        ctx.stroke()
    save(s, 'Images', 'bg.png')


def generate():
    title()
    main_bg()
    overlay_bg()
