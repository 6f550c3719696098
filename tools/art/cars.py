"""Top-down cars, 64x128, nose up.

Every car is described by a small design dict (body outline, glasshouse, lights,
wheels, paint and extras) in a 64x128 design space; render() draws it at any
scale with a soft shadow inside the frame. The line-up gets louder with the
price: car10 is a plain hatchback, car20 a hypercar in full livery.
"""

import math

import cairo

from .common import (CYAN, ORANGE, hexc, lin_grad, new, rad_grad, rounded_rect, save, shade,
                     smooth_closed, with_shadow)

W, H = 64, 128
CX = W / 2.0


# ------------------------------------------------------------ path helpers ---

def mirror(pts):
    """Right-half outline (dx, y) from front centre to rear centre -> closed loop."""
    right = [(CX + dx, y) for dx, y in pts]
    left = [(CX - dx, y) for dx, y in reversed(pts) if dx != 0]
    return right + left


def sym_path(ctx, pts, tension=1.0):
    smooth_closed(ctx, mirror(pts), tension)


def poly(ctx, pts, tension=0.0):
    smooth_closed(ctx, pts, tension)


def both_sides(ctx, pts, fn, tension=0.0):
    """Draws a shape given in absolute right-side coordinates and its mirror image."""
    for sgn in (1, -1):
        ctx.new_path()
        poly(ctx, [(CX + sgn * (x - CX), y) for x, y in pts], tension)
        fn()


def fill(ctx, src):
    if isinstance(src, tuple):
        ctx.set_source_rgba(*src)
    else:
        ctx.set_source(src)
    ctx.fill()


def paint_grad_x(c, x0, x1, hi=1.14, lo=0.66):
    """Across-the-body paint: dark flanks, bright crown, light from the upper left."""
    return lin_grad(x0, 0, x1, 0, [
        (0.0, shade(c, lo)), (0.12, shade(c, 0.9)), (0.36, shade(c, hi)),
        (0.55, shade(c, 1.04)), (0.86, shade(c, 0.88)), (1.0, shade(c, lo - 0.04))])


GLASS = hexc('#1d2733')
GLASS_HI = hexc('#4a6178')
TYRE = hexc('#16171a')
BLACK_TRIM = hexc('#202226')


# ------------------------------------------------------------------ drawing --

def draw_wheels(ctx, s):
    wl = s['wheels']
    for y in (wl['front'], wl['rear']):
        for sgn in (1, -1):
            x = CX + sgn * wl['dx'] - wl['w'] / 2.0
            yy = y - wl['l'] / 2.0
            rounded_rect(ctx, x, yy, wl['w'], wl['l'], 2.2)
            fill(ctx, lin_grad(x, 0, x + wl['w'], 0, [(0, hexc('#101113')), (0.25, hexc('#3a3c42')),
                                                        (0.6, hexc('#26282c')), (1, hexc('#0a0a0c'))]))
            # tread blocks
            ctx.set_source_rgba(0, 0, 0, 0.45)
            ctx.set_line_width(0.7)
            k = yy + 2.0
            while k < yy + wl['l'] - 1.5:
                ctx.move_to(x + 1.0, k)
                ctx.line_to(x + wl['w'] - 1.0, k + 0.6)
                k += 2.2
            ctx.stroke()


def draw_body(ctx, s):
    body = s['body']
    x0 = CX - s['half_w'] - 1
    x1 = CX + s['half_w'] + 1
    sym_path(ctx, s['outline'])
    path = ctx.copy_path()
    fill(ctx, paint_grad_x(body, x0, x1, s.get('gloss_hi', 1.14), s.get('gloss_lo', 0.66)))
    # lengthwise light: nose and tail fall away from the light
    ctx.append_path(path)
    fill(ctx, lin_grad(0, 0, 0, H, [(0.0, (0, 0, 0, 0.25)), (0.1, (0, 0, 0, 0.0)), (0.88, (0, 0, 0, 0.0)),
                                    (1.0, (0, 0, 0, 0.3))]))
    return path


def clip_to(ctx, path):
    ctx.new_path()
    ctx.append_path(path)
    ctx.clip()


def draw_stripes(ctx, s, path):
    st = s.get('stripes')
    if not st:
        return
    ctx.save()
    clip_to(ctx, path)
    for off, wd, col, y0, y1 in st:
        for sgn in ((1, -1) if off else (1,)):
            xc = CX + sgn * off
            ctx.rectangle(xc - wd / 2.0, y0, wd, y1 - y0)
            fill(ctx, lin_grad(xc - wd / 2, 0, xc + wd / 2, 0, [(0, shade(col, 0.85)), (0.4, shade(col, 1.1)),
                                                                  (1, shade(col, 0.85))]))
    ctx.restore()


def draw_glasshouse(ctx, s):
    g = s['glass']
    sym_path(ctx, g, s.get('glass_tension', 1.0))
    ys = [p[1] for p in g]
    gl, gh = s.get('glass_col', (GLASS, GLASS_HI))
    fill(ctx, lin_grad(0, min(ys), 0, max(ys), [(0, gh), (0.25, gl), (0.75, gl), (1, shade(gh, 0.8))]))
    # pillars split the windscreen and rear window from the side glass
    r = s.get('roof')
    if r and s.get('pillars', True):
        pc = shade(s.get('roof_colour', s['body']), 0.9)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(s.get('pillar_w', 1.7))
        ctx.set_source_rgba(*pc)
        for gi, ri in ((2, 2), (-3, -3)):
            for sgn in (1, -1):
                ctx.move_to(CX + sgn * g[gi][0], g[gi][1])
                ctx.line_to(CX + sgn * r[ri][0], r[ri][1])
        ctx.stroke()
    # roof panel
    if r:
        sym_path(ctx, r, s.get('roof_tension', 1.0))
        roof_path = ctx.copy_path()
        rc = s.get('roof_colour', s['body'])
        hw = max(p[0] for p in r)
        fill(ctx, paint_grad_x(shade(rc, 1.05), CX - hw, CX + hw, 1.2, 0.75))
        if s.get('roof_stripes', True) and s.get('stripes'):
            ctx.save()
            clip_to(ctx, roof_path)
            draw_stripes(ctx, s, roof_path)
            ctx.restore()
        # sunroof / roof extras
        draw_roof_gloss(ctx, s)
        for fn in s.get('roof_extras', []):
            fn(ctx, s)
        ctx.append_path(roof_path)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.set_line_width(0.6)
        ctx.stroke()
    # windscreen reflection
    ctx.save()
    sym_path(ctx, g, s.get('glass_tension', 1.0))
    ctx.clip()
    ws0 = s['ws'][0]
    ctx.move_to(CX - 14, ws0 + 9)
    ctx.line_to(CX - 4, ws0 - 1)
    ctx.line_to(CX + 2, ws0 - 1)
    ctx.line_to(CX - 9, ws0 + 10)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.fill()
    ctx.move_to(CX + 1, ws0 + 10)
    ctx.line_to(CX + 10, ws0 + 1)
    ctx.line_to(CX + 12, ws0 + 1)
    ctx.line_to(CX + 3, ws0 + 10)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.fill()
    ctx.restore()


def _glow(ctx, pts, colour, radius, alpha):
    """A soft halo round a lamp on both sides: seen from above, the lit lamps
    tell the front (white) from the back (red) at a glance."""
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    for x in (cx, W - cx):
        g = cairo.RadialGradient(x, cy, 0, x, cy, radius)
        g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], alpha)
        g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0)
        ctx.new_path()
        ctx.arc(x, cy, radius, 0, 2 * math.pi)
        ctx.set_source(g)
        ctx.fill()


def draw_lights(ctx, s):
    for pts in s.get('head', []):
        _glow(ctx, pts, (1.0, 0.97, 0.75), 9, 0.85)

        def f():
            path = ctx.copy_path()
            fill(ctx, hexc('#ffffff'))
            ctx.append_path(path)
            ctx.set_source_rgba(0.2, 0.2, 0.2, 0.7)
            ctx.set_line_width(0.5)
            ctx.stroke()
        both_sides(ctx, pts, f, 0.5)
    for pts in s.get('tail', []):
        _glow(ctx, pts, (0.95, 0.1, 0.12), 6, 0.6)

        def f():
            path = ctx.copy_path()
            fill(ctx, hexc('#d0202a'))
            ctx.append_path(path)
            ctx.set_source_rgba(0.35, 0, 0, 0.8)
            ctx.set_line_width(0.5)
            ctx.stroke()
        both_sides(ctx, pts, f, 0.5)


def draw_mirrors(ctx, s):
    m = s.get('mirror')
    if not m:
        return
    dx, y = m
    for sgn in (1, -1):
        x = CX + sgn * dx
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(2.6, 1.7)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        fill(ctx, shade(s.get('mirror_colour', s['body']), 0.85))


def draw_panel_lines(ctx, s, path):
    ctx.save()
    clip_to(ctx, path)
    ctx.set_line_width(0.55)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    for seg in s.get('lines', []):
        ctx.move_to(*seg[0])
        for p in seg[1:]:
            ctx.line_to(*p)
        ctx.stroke()
    ctx.restore()


def streak(ctx, x, y0, y1, wd, a):
    """A soft vertical gloss streak, fading out at both ends."""
    ctx.save()
    ctx.rectangle(x - wd, y0, wd * 2, y1 - y0)
    ctx.clip()
    src = lin_grad(x - wd, 0, x + wd, 0, [(0, (1, 1, 1, 0)), (0.45, (1, 1, 1, a)), (0.6, (1, 1, 1, a * 0.8)),
                                         (1, (1, 1, 1, 0))])
    ctx.set_source(src)
    ctx.mask(lin_grad(0, y0, 0, y1, [(0, (0, 0, 0, 0)), (0.3, (0, 0, 0, 1)), (0.7, (0, 0, 0, 1)),
                                     (1, (0, 0, 0, 0))]))
    ctx.restore()


def draw_highlights(ctx, s, path):
    ctx.save()
    clip_to(ctx, path)
    g = s.get('gloss', 0.3)
    hw = s['half_w']
    ws0, roof0 = s['ws']
    front = s['outline'][0][1]
    tail = s['outline'][-1][1]
    rear_glass = max(p[1] for p in s['glass'])
    x = CX - hw * 0.45
    streak(ctx, x, front + 2, ws0 + 2, hw * 0.28, g)
    streak(ctx, x, rear_glass - 2, tail - 1, hw * 0.22, g * 0.7)
    # fenders catch the light over the wheels
    if s.get('fenders'):
        wl = s['wheels']
        for y in (wl['front'], wl['rear']):
            for sgn, a in ((-1, g * 0.9), (1, g * 0.35)):
                xx = CX + sgn * (hw - 4.5)
                ctx.save()
                ctx.translate(xx, y)
                ctx.scale(3.5, wl['l'] * 0.6)
                ctx.arc(0, 0, 1, 0, 2 * math.pi)
                ctx.restore()
                fill(ctx, rad_grad(xx, y, 0, wl['l'] * 0.6, [(0, (1, 1, 1, a)), (1, (1, 1, 1, 0))]))
    for (x, y, rx, ry, a) in s.get('shine', []):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        fill(ctx, rad_grad(x, y, 0, max(rx, ry), [(0, (1, 1, 1, a)), (1, (1, 1, 1, 0))]))
    ctx.restore()


def draw_roof_gloss(ctx, s):
    r = s.get('roof')
    if not r:
        return
    ys = [p[1] for p in r]
    hw = max(p[0] for p in r)
    ctx.save()
    sym_path(ctx, r, s.get('roof_tension', 1.0))
    ctx.clip()
    streak(ctx, CX - hw * 0.4, min(ys), max(ys), hw * 0.35, s.get('gloss', 0.3) * 0.9)
    ctx.restore()


def draw_outline(ctx, path):
    ctx.append_path(path)
    ctx.set_source_rgba(0.05, 0.05, 0.07, 0.75)
    ctx.set_line_width(0.8)
    ctx.stroke()


def draw_spoiler(ctx, s):
    sp = s.get('spoiler')
    if not sp:
        return
    y, hw, depth, col = sp['y'], sp['hw'], sp['depth'], sp['colour']
    # struts
    for sgn in (1, -1):
        ctx.rectangle(CX + sgn * sp.get('strut', 10) - 1.2, y - 3, 2.4, depth + 4)
        fill(ctx, BLACK_TRIM)
    rounded_rect(ctx, CX - hw, y, hw * 2, depth, 1.4)
    path = ctx.copy_path()
    fill(ctx, lin_grad(0, y, 0, y + depth, [(0, shade(col, 1.35)), (0.45, col), (1, shade(col, 0.6))]))
    ctx.append_path(path)
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.set_line_width(0.6)
    ctx.stroke()
    # end plates
    for sgn in (1, -1):
        x = CX + sgn * (hw - 0.8) - 1.2
        rounded_rect(ctx, x, y - 1.2, 2.4, depth + 2.4, 0.8)
        fill(ctx, sp.get('plate', BLACK_TRIM))


def draw_car(ctx, s):
    draw_wheels(ctx, s)
    for fn in s.get('under', []):
        fn(ctx, s)
    path = draw_body(ctx, s)
    draw_stripes(ctx, s, path)
    for fn in s.get('paint', []):
        ctx.save()
        clip_to(ctx, path)
        fn(ctx, s)
        ctx.restore()
    draw_panel_lines(ctx, s, path)
    draw_glasshouse(ctx, s)
    draw_lights(ctx, s)
    for fn in s.get('extras', []):
        fn(ctx, s)
    draw_highlights(ctx, s, path)
    draw_outline(ctx, path)
    draw_mirrors(ctx, s)
    draw_spoiler(ctx, s)


def render(design, scale=1):
    surf, ctx = new(int(W * scale), int(H * scale))
    ctx.scale(scale, scale)
    draw_car(ctx, design)
    return with_shadow(surf, sigma=1.6 * scale, dx=1.0 * scale, dy=2.0 * scale, opacity=0.5)


# ------------------------------------------------------------------ extras ---

def sunroof(ctx, s):
    r = s['roof']
    ys = [p[1] for p in r]
    y0, y1 = min(ys) + 5, max(ys) - 8
    rounded_rect(ctx, CX - 7, y0, 14, y1 - y0, 2)
    fill(ctx, lin_grad(0, y0, 0, y1, [(0, GLASS_HI), (1, GLASS)]))


def bonnet_vents(y, dx=6, n=3, length=9):
    def f(ctx, s):
        for sgn in (1, -1):
            for i in range(n):
                x = CX + sgn * (dx + i * 2.2)
                ctx.move_to(x, y)
                ctx.line_to(x + sgn * 0.6, y + length)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(1.1)
        ctx.set_source_rgba(0.05, 0.05, 0.06, 0.75)
        ctx.stroke()
    return f


def side_intakes(y, dx, length, depth=3.0):
    def f(ctx, s):
        for sgn in (1, -1):
            x = CX + sgn * dx
            poly(ctx, [(x, y), (x - sgn * depth, y + length * 0.3), (x - sgn * depth, y + length),
                       (x, y + length)], 0.3)
            fill(ctx, lin_grad(x - depth, 0, x + depth, 0, [(0, hexc('#0d0d10')), (1, hexc('#2a2c31'))]))
    return f


def engine_cover(y0, y1, hw):
    def f(ctx, s):
        rounded_rect(ctx, CX - hw, y0, hw * 2, y1 - y0, 3)
        fill(ctx, (0.05, 0.06, 0.08, 0.85))
        ctx.set_line_width(0.9)
        ctx.set_source_rgba(0.35, 0.38, 0.42, 0.7)
        y = y0 + 2.5
        while y < y1 - 1.5:
            ctx.move_to(CX - hw + 2, y)
            ctx.line_to(CX + hw - 2, y)
            y += 2.4
        ctx.stroke()
    return f


def roundel(x, y, r, text, bg=(1, 1, 1, 1), fg=(0.07, 0.07, 0.08, 1)):
    def f(ctx, s):
        ctx.arc(x, y, r, 0, 2 * math.pi)
        fill(ctx, bg)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.set_line_width(0.5)
        ctx.stroke()
        ctx.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(r * 1.35)
        e = ctx.text_extents(text)
        ctx.move_to(x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing)
        ctx.set_source_rgba(*fg)
        ctx.show_text(text)
    return f


def light_strip(y, hw, colour, width=1.2):
    def f(ctx, s):
        ctx.move_to(CX - hw, y + 1.5)
        ctx.curve_to(CX - hw * 0.5, y - 0.5, CX + hw * 0.5, y - 0.5, CX + hw, y + 1.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(width * 3)
        ctx.set_source_rgba(colour[0], colour[1], colour[2], 0.25)
        ctx.stroke_preserve()
        ctx.set_line_width(width)
        ctx.set_source_rgba(*colour)
        ctx.stroke()
    return f


def bumper(y0, y1, hw, colour=BLACK_TRIM, r=3):
    def f(ctx, s):
        rounded_rect(ctx, CX - hw, y0, hw * 2, y1 - y0, r)
        fill(ctx, colour)
    return f


def chrome_line(y, hw):
    def f(ctx, s):
        ctx.move_to(CX - hw, y)
        ctx.line_to(CX + hw, y)
        ctx.set_line_width(0.9)
        ctx.set_source_rgba(0.85, 0.87, 0.9, 0.9)
        ctx.stroke()
    return f


def splitter(y, hw, colour=BLACK_TRIM):
    def f(ctx, s):
        rounded_rect(ctx, CX - hw, y, hw * 2, 3.2, 1.5)
        fill(ctx, colour)
    return f


def side_stripe(y0, y1, dx, wd, colour):
    def f(ctx, s):
        for sgn in (1, -1):
            x = CX + sgn * dx
            ctx.rectangle(x - wd / 2, y0, wd, y1 - y0)
            fill(ctx, colour)
    return f


def two_tone(y0, y1, colour):
    """Paints a band of the body (e.g. a black bonnet) in another colour."""
    def f(ctx, s):
        ctx.rectangle(0, y0, W, y1 - y0)
        fill(ctx, paint_grad_x(colour, CX - s['half_w'], CX + s['half_w'], 1.3, 0.7))
    return f


def chevron_livery(y, colour, hw=26, depth=10, wd=4):
    def f(ctx, s):
        ctx.move_to(CX - hw, y + depth)
        ctx.line_to(CX, y)
        ctx.line_to(CX + hw, y + depth)
        ctx.line_to(CX + hw, y + depth + wd)
        ctx.line_to(CX, y + wd)
        ctx.line_to(CX - hw, y + depth + wd)
        ctx.close_path()
        fill(ctx, colour)
    return f


def diffuser(y, hw):
    def f(ctx, s):
        rounded_rect(ctx, CX - hw, y, hw * 2, 4, 1.5)
        fill(ctx, hexc('#141518'))
        ctx.set_line_width(0.6)
        ctx.set_source_rgba(0.4, 0.4, 0.45, 0.8)
        for i in range(-2, 3):
            ctx.move_to(CX + i * hw / 3, y + 0.5)
            ctx.line_to(CX + i * hw / 3, y + 3.5)
        ctx.stroke()
        # twin exhausts
        for sgn in (1, -1):
            ctx.arc(CX + sgn * 3.2, y + 2.2, 1.3, 0, 2 * math.pi)
            fill(ctx, hexc('#6a6d73'))
    return f


def exhaust(x, y, r=1.3):
    def f(ctx, s):
        ctx.arc(x, y, r, 0, 2 * math.pi)
        fill(ctx, hexc('#8a8d92'))
        ctx.arc(x, y, r * 0.55, 0, 2 * math.pi)
        fill(ctx, hexc('#1a1b1e'))
    return f


# -------------------------------------------------------------------- cars ---
# Outline points are (dx from centre, y) from the nose centre round the right
# side to the tail centre. Glass and roof likewise.

def hatchback(colour):
    return dict(
        body=colour, half_w=26, gloss_hi=1.08,
        outline=[(0, 8), (12, 8.3), (21, 9.6), (25, 14), (26, 24), (26.3, 60), (26.3, 100), (25.6, 113),
                 (22, 118.6), (12, 119.6), (0, 119.8)],
        wheels=dict(front=29, rear=99, dx=24.5, w=7.5, l=16),
        glass=[(0, 37), (14, 37.5), (20.5, 40), (22, 50), (22, 92), (20, 106), (12, 108.5), (0, 109)],
        roof=[(0, 52), (14, 52), (19.5, 55), (19.5, 88), (16, 97), (0, 97.5)],
        ws=(38, 52),
        head=[[(47, 10.5), (53.5, 12.2), (55.5, 16.5), (50, 16), (45.5, 13.5)]],
        tail=[[(50, 116.5), (56, 113.5), (57, 108), (54.5, 109), (50, 113.5)]],
        mirror=(25.5, 46),
        lines=[[(8, 36), (56, 36)], [(8, 66), (10, 65)], [(54, 65), (56, 66)]],
        extras=[bumper(117.5, 120, 18), bumper(7.6, 10, 14)],
        gloss=0.16,
    )


def saloon(colour, roof_extras=(), chrome=False):
    s = dict(
        body=colour, half_w=26.5,
        outline=[(0, 5.5), (12, 5.8), (21, 7.4), (25.5, 12), (26.5, 24), (26.8, 62), (26.6, 104), (25.5, 117),
                 (21.5, 121.6), (12, 122.6), (0, 122.8)],
        wheels=dict(front=28, rear=101, dx=24.6, w=7.8, l=16.5),
        glass=[(0, 39), (15, 39.5), (21, 42.5), (22.3, 54), (22.3, 86), (20.5, 97), (13, 99.5), (0, 100)],
        roof=[(0, 53), (15, 53), (20, 56), (20.2, 84), (17.5, 90), (0, 90.5)],
        ws=(40, 53),
        head=[[(45, 7.5), (54, 9.5), (56.5, 14.5), (50.5, 13.5), (44.5, 10.5)]],
        tail=[[(47, 120), (55.5, 117.5), (57.5, 112), (55, 112.5), (47, 117.5)]],
        mirror=(26, 47),
        lines=[[(9, 34), (55, 34)], [(12, 106), (52, 106)], [(7, 70), (9, 69.5)], [(55, 69.5), (57, 70)]],
        roof_extras=list(roof_extras),
        gloss=0.24,
        extras=[],
    )
    if chrome:
        s['extras'].append(chrome_line(120.8, 14))
        s['extras'].append(chrome_line(6.8, 12))
    return s


def coupe(colour):
    return dict(
        body=colour, half_w=27, gloss_hi=1.2,
        outline=[(0, 4.5), (11, 4.8), (20, 6.8), (25, 12), (27, 26), (26.2, 56), (27.2, 96), (26.4, 113),
                 (22, 120.8), (12, 122.6), (0, 122.8)],
        wheels=dict(front=27, rear=100, dx=25, w=8, l=17),
        glass=[(0, 47), (14, 47.5), (20.5, 51), (21.8, 62), (21.2, 88), (18.5, 98), (11, 100.5), (0, 101)],
        roof=[(0, 61), (14.5, 61), (19, 64), (19, 84), (15.5, 91), (0, 91.5)],
        ws=(48, 61),
        head=[[(45, 6.2), (54.5, 8.2), (57, 12.5), (51, 12), (44, 8.8)]],
        tail=[[(44, 120.5), (55, 118.5), (57.8, 114), (55, 114.5), (44, 118)]],
        mirror=(26, 56),
        lines=[[(10, 44), (54, 44)], [(13, 106), (51, 106)]],
        gloss=0.32,
        extras=[],
    )


def sports(colour):
    return dict(
        body=colour, half_w=28, gloss_hi=1.25,
        outline=[(0, 3.5), (9, 3.8), (18, 5.4), (24.5, 10), (28, 24), (27.5, 36), (25.5, 58), (28.3, 92),
                 (28, 110), (24.5, 120), (13, 123.5), (0, 123.8)],
        wheels=dict(front=26, rear=98, dx=26, w=8.4, l=17.5),
        glass=[(0, 50), (13, 50.5), (19.5, 54), (20.8, 63), (20.3, 82), (17, 91), (10, 93), (0, 93.3)],
        roof=[(0, 63), (14, 63), (18.2, 66), (18, 80), (14.5, 85.5), (0, 86)],
        ws=(51, 63),
        head=[[(43, 5.8), (51, 6.9), (56.5, 10.5), (55.5, 12.4), (49, 10), (43, 8.4)]],
        tail=[[(42, 121.4), (53, 119.8), (58, 115), (57, 113.8), (52, 117), (42, 119)]],
        mirror=(25, 58),
        lines=[[(11, 45), (53, 45)], [(15, 100), (49, 100)]],
        gloss=0.38, fenders=True,
        extras=[],
    )


def supercar(colour):
    return dict(
        body=colour, half_w=29, gloss_hi=1.28,
        outline=[(0, 3.0), (8, 3.2), (17, 4.6), (24.5, 9), (28.8, 23), (27.8, 38), (24.5, 56), (29, 86),
                 (29.2, 108), (26.5, 119), (15, 124), (0, 124.4)],
        wheels=dict(front=25, rear=99, dx=26, w=8.4, l=18),
        glass=[(0, 44), (12, 44.6), (18, 48), (19.2, 57), (18, 70), (13.5, 76), (0, 77)],
        roof=[(0, 56), (13, 56), (16.8, 59), (16, 69), (12, 73), (0, 73.5)],
        ws=(45, 56),
        head=[[(42, 5.3), (50, 6.2), (55.8, 9.8), (55, 11.4), (48, 8.8), (42, 7.6)]],
        tail=[[(40, 122.4), (52, 121), (57.5, 117), (57, 115.8), (51, 118.8), (40, 120.4)]],
        mirror=(24, 52),
        lines=[[(14, 40), (50, 40)]],
        gloss=0.42, fenders=True,
        extras=[engine_cover(80, 104, 9)],
    )


def hypercar(colour):
    return dict(
        body=colour, half_w=29.5, gloss_hi=1.35, gloss_lo=0.6,
        outline=[(0, 2.4), (6, 2.6), (14, 4.0), (22, 7.5), (28.5, 18), (29.2, 28), (23.5, 50), (23.6, 62),
                 (29.5, 84), (29.6, 110), (27, 120), (15, 124.6), (0, 125)],
        wheels=dict(front=23, rear=98, dx=25.8, w=8.6, l=18.5),
        glass=[(0, 40), (9, 40.5), (15, 44), (16.2, 54), (15, 66), (10, 72), (0, 73)],
        glass_tension=1.0,
        roof=[(0, 53), (10, 53.4), (13.6, 56), (13, 65), (9, 69), (0, 69.5)],
        ws=(41, 53),
        head=[[(41, 4.3), (48, 5.0), (55, 8.6), (55.5, 10.2), (47, 7.0), (41, 6.2)]],
        tail=[[(36, 123.6), (50, 122.6), (57.8, 118.6), (57.8, 117.2), (50, 121.0), (36, 122.0)]],
        mirror=(22, 49),
        lines=[],
        gloss=0.5, fenders=True,
        extras=[],
    )


def car_designs():
    cars = {}

    # 10: a humble hatchback, plain and honest
    s = hatchback(hexc('#9fb3c8'))
    cars['car10'] = s

    # 11: a compact saloon in white
    s = saloon(hexc('#e9e6df'))
    s['extras'] += [bumper(120.6, 122.8, 16, hexc('#3a3c40')), bumper(5.3, 7.2, 13, hexc('#3a3c40'))]
    cars['car11'] = s

    # 12: family saloon, racing green with a sunroof
    s = saloon(hexc('#2f6b46'), roof_extras=[sunroof], chrome=True)
    cars['car12'] = s

    # 13: executive saloon, deep gloss blue, chrome and a sunroof
    s = saloon(hexc('#24478f'), roof_extras=[sunroof], chrome=True)
    s['gloss_hi'] = 1.25
    s['gloss'] = 0.32
    s['roof_colour'] = hexc('#c9ced6')
    cars['car13'] = s

    # 14: a red coupe
    s = coupe(hexc('#c8232c'))
    s['extras'] += [exhaust(27, 121.8), exhaust(37, 121.8)]
    cars['car14'] = s

    # 15: teal coupe with silver side stripes
    s = coupe(hexc('#1a8c97'))
    s['paint'] = [side_stripe(10, 120, 19, 2.4, hexc('#e8eef2'))]
    s['roof_stripes'] = False
    s['spoiler'] = dict(y=114.5, hw=20, depth=4.5, colour=hexc('#1a8c97'), strut=9)
    cars['car15'] = s

    # 16: yellow sports car, black twin stripes
    s = sports(hexc('#f3c21b'))
    s['stripes'] = [(4.5, 5.5, hexc('#1a1a1c'), 0, 128)]
    s['extras'] += [splitter(2.8, 12)]
    cars['car16'] = s

    # 17: orange sports car, black bonnet with vents, small wing
    s = sports(ORANGE)
    s['paint'] = [two_tone(0, 52, hexc('#1c1d21'))]
    s['extras'] += [bonnet_vents(22, dx=7, n=3, length=11), splitter(2.8, 13)]
    s['roof_colour'] = hexc('#1c1d21')
    s['spoiler'] = dict(y=113, hw=23, depth=5.5, colour=hexc('#1c1d21'), strut=10)
    cars['car17'] = s

    # 18: lime supercar, black roof and intakes
    s = supercar(hexc('#8fd12a'))
    s['roof_colour'] = hexc('#17181b')
    s['extras'] += [side_intakes(60, 24.5, 18, 3.5), bonnet_vents(20, dx=6, n=2, length=10),
                    splitter(2.2, 14)]
    s['spoiler'] = dict(y=112, hw=25, depth=6, colour=hexc('#17181b'), strut=10)
    cars['car18'] = s

    # 19: blue supercar, white twin stripes, race number, tall wing
    s = supercar(hexc('#1d5fd6'))
    s['stripes'] = [(5, 5, hexc('#f4f6fa'), 0, 128)]
    s['extras'] += [side_intakes(60, 24.5, 18, 3.5), splitter(2.2, 14), roundel(16, 84, 5, '19')]
    s['spoiler'] = dict(y=110.5, hw=27, depth=7, colour=hexc('#f4f6fa'), strut=11, plate=hexc('#1d5fd6'))
    cars['car19'] = s

    # 20: the hypercar - gloss black, orange & cyan livery, glowing light bars, huge wing
    s = hypercar(hexc('#17191e'))
    s['paint'] = [chevron_livery(26, ORANGE, hw=28, depth=14, wd=4.5),
                  chevron_livery(33, CYAN, hw=28, depth=14, wd=2.0),
                  side_stripe(40, 118, 24.6, 3.2, ORANGE)]
    s['stripes'] = [(0, 3.0, ORANGE, 0, 40), (0, 3.0, ORANGE, 100, 128)]
    s['roof_stripes'] = False
    s['roof_colour'] = hexc('#26292f')
    s['extras'] += [engine_cover(77, 100, 8.5), side_intakes(58, 21.5, 20, 4), diffuser(120.3, 14),
                    light_strip(5.6, 20, (0.6, 0.95, 1.0, 1.0), 1.0), bonnet_vents(14, dx=5, n=2, length=8),
                    ]
    s['roof_extras'] = [roundel(CX, 61.5, 4.6, '20', bg=ORANGE)]
    s['glass_col'] = (hexc('#14313a'), hexc('#3f8fa0'))
    s['spoiler'] = dict(y=108.5, hw=29, depth=8, colour=hexc('#20232a'), strut=11, plate=ORANGE)
    cars['car20'] = s

    # 5: the rival - purple with yellow stripes, nobody else wears it
    s = sports(hexc('#6b2fa8'))
    s['stripes'] = [(5.5, 4, hexc('#ffd21f'), 0, 128)]
    s['extras'] += [splitter(2.8, 12), roundel(CX, 27, 5, '5', bg=hexc('#ffd21f'))]
    s['spoiler'] = dict(y=113, hw=24, depth=5.5, colour=hexc('#ffd21f'), strut=10, plate=hexc('#2a1244'))
    cars['car5'] = s

    # 1b: an alternative ride - white rally coupe in cyan and orange
    s = coupe(hexc('#f1f3f5'))
    s['stripes'] = [(0, 6, CYAN, 0, 128), (5.2, 1.8, ORANGE, 0, 128)]
    s['extras'] += [roundel(CX, 24, 5.2, '1', bg=(1, 1, 1, 1)), exhaust(28, 121.8), exhaust(36, 121.8)]
    s['spoiler'] = dict(y=114, hw=21, depth=4.8, colour=CYAN, strut=9)
    cars['car1b'] = s
    return cars


def generate():
    for name, design in car_designs().items():
        save(render(design), 'Images', name + '.png')
