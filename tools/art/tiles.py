"""Seamless 640x640 ground tiles and the skid-mark strip.

Every tile is built only from periodic pieces (noise filtered in the frequency
domain, sine ripples with a whole number of waves per tile, strokes drawn at
every wrapped offset, blurs on a torus), so the right edge continues into the
left one and the bottom into the top.
"""

import math

import cairo
import numpy as np

from .common import GRASS_A, GRASS_B, blur, from_array, hexc, new, pnoise, save

N = 640


def pnoise_aniso(rng, n, sx, sy):
    """Periodic noise stretched along x (sx) and y (sy)."""
    w = rng.standard_normal((n, n))
    f = np.fft.fftfreq(n)
    k = np.exp(-2.0 * math.pi ** 2 * ((sy * f[:, None]) ** 2 + (sx * f[None, :]) ** 2))
    out = np.real(np.fft.ifft2(np.fft.fft2(w) * k))
    out -= out.mean()
    return out / (out.std() + 1e-12)


def fbm(rng, n, sigmas, weights):
    out = np.zeros((n, n))
    for s, wt in zip(sigmas, weights):
        out += pnoise(rng, n, s) * wt
    return out / math.sqrt(sum(w * w for w in weights))


def lerp_col(c1, c2, t):
    """Blend two RGB colours by field t (0..1) -> (n, n, 3)."""
    c1 = np.array(c1[:3])
    c2 = np.array(c2[:3])
    t = np.clip(t, 0, 1)[..., None]
    return c1 + (c2 - c1) * t


def grad_shade(height, light=(-0.6, -0.8), strength=1.0):
    """Directional lighting term from a periodic height field."""
    gx = (np.roll(height, -1, 1) - np.roll(height, 1, 1)) * 0.5
    gy = (np.roll(height, -1, 0) - np.roll(height, 1, 0)) * 0.5
    return -(gx * light[0] + gy * light[1]) * strength


def to_surface(rgb):
    a = np.ones(rgb.shape[:2] + (4,), np.float32)
    a[..., :3] = np.clip(rgb, 0, 1)
    return from_array(a, opaque=True)


def wrapped(ctx, draw, x, y, margin):
    """Calls draw(x', y') for each copy of a mark that can be seen inside the tile."""
    for dx in (-N, 0, N):
        for dy in (-N, 0, N):
            xx, yy = x + dx, y + dy
            if -margin <= xx <= N + margin and -margin <= yy <= N + margin:
                draw(xx, yy)


def overlay(base_rgb, surf):
    """Composites an ARGB surface (drawn marks) over an rgb array."""
    from .common import to_array
    a = to_array(surf)
    return a[..., :3] + base_rgb * (1 - a[..., 3:4])


def strokes(rng, count, colours, length, width, angle_spread, alpha_range, angle0=-math.pi / 2):
    """Short curved strokes (grass blades, straw) scattered over a wrapped tile."""
    s, ctx = new(N, N)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for _ in range(count):
        x, y = rng.uniform(0, N, 2)
        ang = angle0 + rng.uniform(-angle_spread, angle_spread)
        ln = rng.uniform(*length)
        bend = rng.uniform(-0.4, 0.4) * ln
        col = colours[rng.integers(len(colours))]
        al = rng.uniform(*alpha_range)
        wd = rng.uniform(*width)

        def draw(xx, yy, ang=ang, ln=ln, bend=bend, col=col, al=al, wd=wd):
            ex, ey = xx + math.cos(ang) * ln, yy + math.sin(ang) * ln
            mx = (xx + ex) / 2 + math.cos(ang + math.pi / 2) * bend
            my = (yy + ey) / 2 + math.sin(ang + math.pi / 2) * bend
            ctx.move_to(xx, yy)
            ctx.curve_to(mx, my, mx, my, ex, ey)
            ctx.set_source_rgba(col[0], col[1], col[2], al)
            ctx.set_line_width(wd)
            ctx.stroke()
        wrapped(ctx, draw, x, y, ln + 4)
    return s


def blobs(rng, count, colours, radius, alpha_range, squash=(0.6, 1.0), shadow=0.0):
    """Small pebbles / leaves / clumps as soft ellipses, wrapped."""
    s, ctx = new(N, N)
    for _ in range(count):
        x, y = rng.uniform(0, N, 2)
        r = rng.uniform(*radius)
        sq = rng.uniform(*squash)
        rot = rng.uniform(0, math.pi)
        col = colours[rng.integers(len(colours))]
        al = rng.uniform(*alpha_range)

        def draw(xx, yy, r=r, sq=sq, rot=rot, col=col, al=al):
            for pas in ((1, 0.9, shadow), (0, 1.0, al)) if shadow else ((0, 1.0, al),):
                off, _, a = pas
                if a <= 0:
                    continue
                ctx.save()
                ctx.translate(xx + off * r * 0.35, yy + off * r * 0.45)
                ctx.rotate(rot)
                ctx.scale(r, r * sq)
                ctx.arc(0, 0, 1, 0, 2 * math.pi)
                ctx.restore()
                if off:
                    ctx.set_source_rgba(0, 0, 0, a)
                else:
                    g = cairo.RadialGradient(xx - r * 0.3, yy - r * 0.3, 0, xx, yy, r * 1.1)
                    g.add_color_stop_rgba(0, min(1, col[0] * 1.25), min(1, col[1] * 1.25), min(1, col[2] * 1.25), a)
                    g.add_color_stop_rgba(1, col[0], col[1], col[2], a)
                    ctx.set_source(g)
                ctx.fill()
        wrapped(ctx, draw, x, y, r * 2 + 2)
    return s


# ------------------------------------------------------------------ tiles ---

def grass(rng):
    big = fbm(rng, N, (90, 40), (1.0, 0.6))
    mid = pnoise(rng, N, 10)
    fine = pnoise(rng, N, 1.2)
    t = 0.5 + 0.28 * big + 0.08 * mid
    rgb = lerp_col(GRASS_A, GRASS_B, t)
    rgb *= (1.0 + 0.035 * fine)[..., None]
    light = hexc('#6aa64e')
    dark = hexc('#467d33')
    mid_c = hexc('#58923f')
    blades = strokes(rng, 9000, [light, dark, mid_c, hexc('#73ad55')], (5, 11), (1.0, 1.8),
                     0.55, (0.25, 0.5))
    rgb = overlay(rgb, blades)
    clover = blobs(rng, 140, [hexc('#4a8636'), hexc('#679f4b')], (3, 7), (0.18, 0.3))
    rgb = overlay(rgb, clover)
    # a last very soft pass ties the strokes together
    rgb = rgb * 0.75 + blur(rgb.astype(np.float32), 0.8, wrap=True) * 0.25
    return rgb


def sand(rng):
    base = hexc('#dcc38e')
    warm = hexc('#cfae72')
    big = fbm(rng, N, (110, 45), (1.0, 0.5))
    rgb = lerp_col(base, warm, 0.5 + 0.3 * big)
    yy, xx = np.mgrid[0:N, 0:N].astype(np.float64)
    warp = fbm(rng, N, (60, 25), (1.0, 0.4))
    # ripples: a whole number of waves across the tile in each direction
    phase = 2 * math.pi * (5 * xx + 22 * yy) / N + 2.2 * warp
    ripple = np.sin(phase) + 0.35 * np.sin(2 * phase + 0.7)
    ripple *= 0.55 + 0.45 * np.clip(pnoise(rng, N, 50) * 0.7 + 0.5, 0, 1)
    height = ripple * 2.0 + big * 6
    shade_ = grad_shade(height, strength=0.09)
    rgb = rgb * (1.0 + shade_)[..., None]
    grain = pnoise(rng, N, 0.7)
    rgb *= (1.0 + 0.03 * grain)[..., None]
    pebbles = blobs(rng, 260, [hexc('#b8996a'), hexc('#a88b62'), hexc('#e6d2a4')], (1.0, 2.6),
                    (0.35, 0.6), shadow=0.12)
    rgb = overlay(rgb, pebbles)
    return rgb


def dirt(rng):
    base = hexc('#a9835a')
    dry = hexc('#bf9c62')
    dark = hexc('#8f6d4a')
    big = fbm(rng, N, (100, 40, 15), (1.0, 0.6, 0.25))
    rgb = lerp_col(dark, dry, 0.5 + 0.32 * big)
    cracks = pnoise(rng, N, 6)
    crack_lines = np.exp(-(cracks / 0.08) ** 2) * 0.06
    rgb *= (1.0 - crack_lines)[..., None]
    grain = pnoise(rng, N, 0.8)
    rgb *= (1.0 + 0.04 * grain)[..., None]
    rgb = overlay(rgb, blobs(rng, 40, [base, dark], (20, 45), (0.10, 0.18)))
    straw = strokes(rng, 3200, [hexc('#d3b577'), hexc('#c9a86a'), hexc('#9c7d4f'), hexc('#b89a5e')],
                    (5, 13), (0.9, 1.5), 1.2, (0.25, 0.5))
    # straw only where the ground is drier (big noise high)
    mask = np.clip(0.5 + 0.9 * fbm(rng, N, (70,), (1.0,)), 0, 1)
    from .common import to_array
    sa = to_array(straw) * mask[..., None]
    rgb = sa[..., :3] + rgb * (1 - sa[..., 3:4])
    rgb = overlay(rgb, blobs(rng, 220, [hexc('#8a7a68'), hexc('#a59480'), hexc('#6f5f4f')], (1.0, 3.0),
                             (0.5, 0.8), shadow=0.18))
    return rgb


def snow(rng):
    white = hexc('#f3f6fa')
    blue = hexc('#d5dfec')
    big = fbm(rng, N, (120, 50), (1.0, 0.5))
    drift = fbm(rng, N, (35, 12), (1.0, 0.4))
    height = big * 14 + drift * 3
    light = grad_shade(height, light=(-0.7, -0.7), strength=0.05)
    rgb = lerp_col(white, blue, 0.35 - 0.25 * big + 0.06 * drift)
    rgb = rgb * (1.0 + light)[..., None]
    grain = pnoise(rng, N, 0.9)
    rgb *= (1.0 + 0.012 * grain)[..., None]
    # wind-blown drifts: noise stretched along the wind
    wind = pnoise_aniso(rng, N, 22, 5) * np.clip(0.5 + 0.6 * pnoise(rng, N, 60), 0, 1)
    rgb = rgb * (1.0 + grad_shade(wind * 2.0, light=(-0.3, -0.9), strength=0.03))[..., None]
    spark = blobs(rng, 900, [hexc('#ffffff')], (0.5, 1.1), (0.5, 0.9))
    rgb = overlay(rgb, spark)
    return rgb


def moss(rng):
    base = hexc('#3d4a2b')
    light = hexc('#4d5a31')
    brown = hexc('#4a3f2a')
    big = fbm(rng, N, (90, 35), (1.0, 0.6))
    patch = fbm(rng, N, (55,), (1.0,))
    rgb = lerp_col(base, light, 0.5 + 0.3 * big)
    rgb = rgb + (np.array(brown[:3]) - rgb) * np.clip(0.35 + 0.35 * patch, 0, 0.6)[..., None]
    fine = pnoise(rng, N, 1.0)
    rgb *= (1.0 + 0.05 * fine)[..., None]
    blades = strokes(rng, 6000, [hexc('#56653a'), hexc('#334025'), hexc('#5d5a36'), hexc('#6b6238')],
                     (4, 9), (1.0, 1.6), 0.7, (0.25, 0.5))
    rgb = overlay(rgb, blades)
    leaves = blobs(rng, 420, [hexc('#a8552a'), hexc('#c07a2f'), hexc('#8e3b22'), hexc('#b89a3a'),
                              hexc('#6e4a2a')], (2.0, 4.5), (0.35, 0.6), squash=(0.35, 0.6), shadow=0.12)
    rgb = overlay(rgb, leaves)
    rgb = rgb * 0.8 + blur(rgb.astype(np.float32), 0.7, wrap=True) * 0.2
    return rgb


TILES = {
    'grass.png': (grass, 11),
    'bg1.png': (sand, 12),
    'bg2.png': (dirt, 13),
    'bg3.png': (snow, 14),
    'bg4.png': (moss, 15),
}


def marks():
    """Two soft dark tyre streaks; constant along y so consecutive marks join."""
    w, h = 56, 20
    x = np.arange(w) + 0.5
    prof = np.zeros(w)
    for x0, x1 in ((3, 13), (43, 53)):
        # smooth-edged bar from x0 to x1, darkest in the middle
        edge = 1.6
        a = 1 / (1 + np.exp(-(x - x0) / (edge * 0.5))) * (1 / (1 + np.exp((x - x1) / (edge * 0.5))))
        centre = (x0 + x1) / 2
        a *= 0.85 + 0.15 * np.cos((x - centre) / (x1 - x0) * math.pi)
        prof += a
    # fine rubber grooves across the width
    groove = 1.0 - 0.12 * (np.sin(x * 2.1) > 0.6)
    al = np.clip(prof * groove * 0.55, 0, 1)
    arr = np.zeros((h, w, 4), np.float32)
    col = np.array([0.07, 0.07, 0.08])
    arr[..., 3] = al[None, :]
    arr[..., :3] = col * al[None, :, None]
    return from_array(arr)


def generate():
    for name, (fn, seed) in TILES.items():
        rng = np.random.default_rng(seed)
        save(to_surface(fn(rng)), 'Images', name)
    save(marks(), 'Images', 'marks.png')
