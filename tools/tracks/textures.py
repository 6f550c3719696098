"""Small drawing helpers for the track art: palette, noise, blur, shadows."""

import math

import cairo
import numpy as np


def hexc(h, a=1.0):
    h = h.lstrip('#')
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


ASPHALT = hexc('#3a3d42')
KERB_RED = hexc('#d8312b')
KERB_WHITE = hexc('#f2f2f2')
GRASS_A = hexc('#4f8a3a')
GRASS_B = hexc('#5f9a45')
ORANGE = hexc('#ff8a1f')
CYAN = hexc('#2ec4d6')
NAVY = hexc('#1b2330')
WHITE = (1.0, 1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0, 1.0)


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 1.0
    if f <= 1.0:
        return (r * f, g * f, b * f, a)
    t = min(1.0, f - 1.0)
    return (r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a)


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


def new(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    return s, cairo.Context(s)


def to_array(surf):
    """Surface -> float32 (h, w, 4) premultiplied RGBA."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    raw = np.ndarray((h, stride // 4, 4), np.uint8, surf.get_data())[:, :w, :]
    return raw[..., [2, 1, 0, 3]].astype(np.float32) / 255.0


def from_array(arr):
    h, w = arr.shape[:2]
    a = np.clip(arr, 0.0, 1.0).copy()
    a[..., :3] = np.minimum(a[..., :3], a[..., 3:4])
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    raw = np.ndarray((h, s.get_stride() // 4, 4), np.uint8, s.get_data())
    q = np.rint(a * 255.0).astype(np.uint8)
    raw[:, :w, 0] = q[..., 2]
    raw[:, :w, 1] = q[..., 1]
    raw[:, :w, 2] = q[..., 0]
    raw[:, :w, 3] = q[..., 3]
    s.mark_dirty()
    return s


def blur(arr, sigma):
    """Gaussian blur of an (h, w[, c]) array, zero outside."""
    if sigma <= 0:
        return arr.copy()
    a = arr if arr.ndim == 3 else arr[..., None]
    h, w = a.shape[:2]
    pad = int(math.ceil(sigma * 3.5))
    a = np.pad(a, ((pad, pad), (pad, pad), (0, 0)))
    H, W = a.shape[:2]
    ky = np.exp(-2.0 * (math.pi * sigma * np.fft.fftfreq(H)) ** 2)[:, None, None]
    kx = np.exp(-2.0 * (math.pi * sigma * np.fft.rfftfreq(W)) ** 2)[None, :, None]
    out = np.fft.irfft2(np.fft.rfft2(a, axes=(0, 1)) * ky * kx, s=(H, W), axes=(0, 1)).astype(np.float32)
    out = out[pad:pad + h, pad:pad + w]
    return out if arr.ndim == 3 else out[..., 0]


def add_shadow(surf, sigma=6.0, dx=5, dy=7, opacity=0.45):
    """Returns surf composited over its own soft drop shadow (same size)."""
    arr = to_array(surf)
    a = arr[..., 3]
    sh = np.zeros_like(a)
    h, w = a.shape
    dx, dy = int(round(dx)), int(round(dy))
    ys = slice(max(0, dy), h + min(0, dy))
    yd = slice(max(0, -dy), h + min(0, -dy))
    xs = slice(max(0, dx), w + min(0, dx))
    xd = slice(max(0, -dx), w + min(0, -dx))
    sh[ys, xs] = a[yd, xd]
    sh = np.clip(blur(sh, sigma), 0, 1) * opacity
    shadow = np.zeros_like(arr)
    shadow[..., 3] = sh
    return from_array(arr + shadow * (1.0 - arr[..., 3:4]))


def noise(rng, h, w, sigma):
    """Smooth noise with zero mean and unit deviation, periodic over (h, w)."""
    n = rng.standard_normal((h, w))
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.fftfreq(w)[None, :]
    k = np.exp(-2.0 * (math.pi * sigma) ** 2 * (fx ** 2 + fy ** 2))
    out = np.real(np.fft.ifft2(np.fft.fft2(n) * k))
    out -= out.mean()
    return out / (out.std() + 1e-12)


def texture(rgb_field):
    """(h, w, 3) colours in 0..1 -> opaque repeating cairo pattern."""
    h, w = rgb_field.shape[:2]
    arr = np.ones((h, w, 4), np.float32)
    arr[..., :3] = np.clip(rgb_field, 0, 1)
    pat = cairo.SurfacePattern(from_array(arr))
    pat.set_extend(cairo.EXTEND_REPEAT)
    return pat


def asphalt_pattern(seed, base=ASPHALT, size=384, amount=1.0):
    rng = np.random.default_rng(seed)
    f = 0.6 * noise(rng, size, size, 24) + 0.4 * noise(rng, size, size, 3)
    grit = rng.random((size, size))
    col = np.array(base[:3], np.float32)
    field = col[None, None, :] * (1.0 + 0.045 * amount * f[..., None])
    field = field + (grit > 0.985)[..., None] * 0.05 * amount - (grit < 0.012)[..., None] * 0.04 * amount
    return texture(field)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def smooth_closed(ctx, pts, tension=1.0):
    """Closed Catmull-Rom spline through pts."""
    n = len(pts)
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6.0, p1[1] + (p2[1] - p0[1]) * tension / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6.0, p2[1] - (p3[1] - p1[1]) * tension / 6.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


def set_src(ctx, c):
    ctx.set_source_rgba(*c)
