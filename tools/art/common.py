"""Drawing helpers shared by the asset generator and the track tool: palette,
cairo <-> numpy, noise, blur, shadows, text, shapes."""

import math
import os

import cairo
import numpy as np
from PIL import Image

# ---------------------------------------------------------------- palette ---
# The track art draws in the same palette.


def hexc(h, a=1.0):
    h = h.lstrip('#')
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


ASPHALT = hexc('#3a3d42')
KERB_RED = hexc('#d8312b')
KERB_WHITE = hexc('#f2f2f2')
GRASS_A = hexc('#4f8a3a')
GRASS_B = hexc('#5f9a45')
NAVY = hexc('#1b2330')
ORANGE = hexc('#ff8a1f')
CYAN = hexc('#2ec4d6')
OUTLINE = hexc('#111111')
WHITE = (1.0, 1.0, 1.0, 1.0)

FONT = 'DejaVu Sans'

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def out_path(*parts):
    p = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def mix(c1, c2, t):
    """Linear blend of two RGBA tuples."""
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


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


def set_src(ctx, c):
    ctx.set_source_rgba(*c)


# ------------------------------------------------------ surfaces / arrays ---


def new(w, h, opaque=False):
    fmt = cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32
    s = cairo.ImageSurface(fmt, w, h)
    return s, cairo.Context(s)


def to_array(surf):
    """Surface -> float32 array (h, w, 4), premultiplied RGBA in 0..1."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    raw = np.ndarray((h, stride // 4, 4), np.uint8, surf.get_data())[:, :w, :]
    bgra = raw.astype(np.float32) / 255.0
    rgba = bgra[..., [2, 1, 0, 3]].copy()
    if surf.get_format() == cairo.FORMAT_RGB24:
        rgba[..., 3] = 1.0
    return rgba


def from_array(arr, opaque=False):
    """float (h, w, 4) premultiplied RGBA -> new ARGB32 surface."""
    h, w = arr.shape[:2]
    a = np.clip(arr, 0.0, 1.0)
    # keep premultiplied colour <= alpha, cairo requires it
    a[..., :3] = np.minimum(a[..., :3], a[..., 3:4])
    fmt = cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32
    s = cairo.ImageSurface(fmt, w, h)
    stride = s.get_stride()
    raw = np.ndarray((h, stride // 4, 4), np.uint8, s.get_data())
    q = np.rint(a * 255.0).astype(np.uint8)
    raw[:, :w, 0] = q[..., 2]
    raw[:, :w, 1] = q[..., 1]
    raw[:, :w, 2] = q[..., 0]
    raw[:, :w, 3] = 255 if opaque else q[..., 3]
    s.mark_dirty()
    return s


def pnoise(rng, n, sigma):
    """Periodic smooth noise on an n x n grid, feature size ~sigma pixels, zero mean, unit std."""
    w = rng.standard_normal((n, n))
    f = np.fft.fftfreq(n)
    k = np.exp(-2.0 * (math.pi * sigma) ** 2 * (f[:, None] ** 2 + f[None, :] ** 2))
    out = np.real(np.fft.ifft2(np.fft.fft2(w) * k))
    out -= out.mean()
    return out / (out.std() + 1e-12)


def gauss_kernel_fft(n, sigma):
    f = np.fft.fftfreq(n)
    return np.exp(-2.0 * (math.pi * sigma * f) ** 2)


def blur(arr, sigma, wrap=False):
    """Gaussian blur of an (h, w[, c]) float array. wrap=True treats it as a torus."""
    if sigma <= 0:
        return arr.copy()
    a = arr if arr.ndim == 3 else arr[..., None]
    h, w = a.shape[:2]
    pad = 0 if wrap else int(math.ceil(sigma * 3.5))
    if pad:
        a = np.pad(a, ((pad, pad), (pad, pad), (0, 0)))
    H, W = a.shape[:2]
    ky = gauss_kernel_fft(H, sigma)[:, None, None]
    kx = np.exp(-2.0 * (math.pi * sigma * np.fft.rfftfreq(W)) ** 2)[None, :, None]
    F = np.fft.rfft2(a, axes=(0, 1))
    out = np.fft.irfft2(F * ky * kx, s=(H, W), axes=(0, 1)).astype(np.float32)
    if pad:
        out = out[pad:pad + h, pad:pad + w]
    return out if arr.ndim == 3 else out[..., 0]


def over(top, bottom):
    """Porter-Duff over for premultiplied arrays."""
    return top + bottom * (1.0 - top[..., 3:4])


def shadow_array(src_arr, sigma, dx, dy, opacity, color=(0, 0, 0)):
    """Soft shadow (premultiplied array) cast by the alpha of src_arr, moved by whole pixels."""
    dx, dy = int(round(dx)), int(round(dy))
    a = src_arr[..., 3]
    a = np.roll(np.roll(a, dy, axis=0), dx, axis=1)
    if dy > 0:
        a[:dy, :] = 0
    elif dy < 0:
        a[dy:, :] = 0
    if dx > 0:
        a[:, :dx] = 0
    elif dx < 0:
        a[:, dx:] = 0
    a = np.clip(blur(a, sigma), 0, 1) * opacity
    out = np.zeros_like(src_arr)
    out[..., 0] = color[0] * a
    out[..., 1] = color[1] * a
    out[..., 2] = color[2] * a
    out[..., 3] = a
    return out


def with_shadow(surf, sigma=3.0, dx=0, dy=3, opacity=0.5, color=(0, 0, 0)):
    """Returns a new surface: surf over its own soft drop shadow."""
    arr = to_array(surf)
    sh = shadow_array(arr, sigma, dx, dy, opacity, color)
    return from_array(over(arr, sh))


def paint_surface(ctx, surf, x=0, y=0, alpha_=1.0):
    ctx.save()
    ctx.set_source_surface(surf, x, y)
    if alpha_ >= 1.0:
        ctx.paint()
    else:
        ctx.paint_with_alpha(alpha_)
    ctx.restore()


def save(surf, *parts):
    p = out_path(*parts)
    surf.write_to_png(p)
    return p


def save_jpeg(surf, *parts, quality=90):
    """Writes an opaque surface as a baseline JPEG with 4:2:0 chroma, which every decoder reads."""
    p = out_path(*parts)
    surf.flush()
    img = Image.frombuffer('RGB', (surf.get_width(), surf.get_height()), bytes(surf.get_data()), 'raw', 'BGRX',
                           surf.get_stride(), 1)
    img.save(p, 'JPEG', quality=quality, subsampling='4:2:0', progressive=False)
    return p


# ----------------------------------------------------------------- shapes ---


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def smooth_closed(ctx, pts, tension=1.0):
    """Closed Catmull-Rom spline through pts as cubic beziers."""
    n = len(pts)
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6.0, p1[1] + (p2[1] - p0[1]) * tension / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6.0, p2[1] - (p3[1] - p1[1]) * tension / 6.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


def polyline_path(ctx, pts, close=False):
    """Starts a new path of straight segments through pts, closed if close."""
    ctx.new_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def lin_grad(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def rad_grad(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


# ------------------------------------------------------------------- text ---


def set_font(ctx, size, bold=True, italic=False):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(fo)


def fit_font(ctx, text, max_w, max_h, size, bold=True, italic=False):
    """Largest font size <= size whose ink fits max_w x max_h."""
    while size > 4:
        set_font(ctx, size, bold, italic)
        ext = ctx.text_extents(text)
        if ext.width <= max_w and ext.height <= max_h:
            break
        size -= 1
    return size


def text_path_centered(ctx, text, cx, cy, baseline_mode='ink'):
    """Adds a path for text whose ink box is centred at (cx, cy)."""
    ext = ctx.text_extents(text)
    x = cx - ext.width / 2.0 - ext.x_bearing
    if baseline_mode == 'ink':
        y = cy - ext.height / 2.0 - ext.y_bearing
    else:  # centre the cap height, keeps words with descenders on one line
        fe = ctx.font_extents()
        y = cy + (fe[0] * 0.72) / 2.0
    ctx.move_to(x, y)
    ctx.text_path(text)


def label(w, h, text, cx, cy, size, fill=WHITE, outline=OUTLINE, outline_w=None,
          shadow=True, fill_grad=None, max_w=None, max_h=None, italic=False, mode='ink'):
    """Bold label with dark outline and soft shadow, on its own surface (w x h)."""
    s, ctx = new(w, h)
    size = fit_font(ctx, text, max_w or w, max_h or h, size, italic=italic)
    set_font(ctx, size, italic=italic)
    ow = outline_w if outline_w is not None else max(2.0, size * 0.11)
    text_path_centered(ctx, text, cx, cy, mode)
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(ow * 2)
    ctx.set_source_rgba(*outline)
    ctx.stroke()
    ctx.append_path(path)
    if fill_grad is not None:
        ctx.set_source(fill_grad)
    else:
        ctx.set_source_rgba(*fill)
    ctx.fill()
    if shadow:
        s = with_shadow(s, sigma=max(1.0, size * 0.05), dx=0, dy=max(1.0, size * 0.06), opacity=0.55)
    return s
