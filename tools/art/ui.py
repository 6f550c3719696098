"""Menu and HUD pictures: buttons, arrows, padlock, stat segment, touch controls."""

import math

import cairo

from .common import (CYAN, ORANGE, OUTLINE, fit_font, hexc, label, lin_grad, new, paint_surface,
                     rad_grad, rounded_rect, save, shade, with_shadow)

GREEN = hexc('#3fae49')
RED = hexc('#d8312b')
SLATE = hexc('#3b4a63')

# ---------------------------------------------------------------- buttons ---


def button_base(w, h, colour, radius=None, margin=(5, 4, 5, 8), border=3.5):
    """Rounded, gradient-filled button body with a darker border and a glossy top.

    margin = (left, top, right, bottom) keeps room for the drop shadow.
    Returns (surface, context, (x, y, bw, bh)).
    """
    s, ctx = new(w, h)
    ml, mt, mr, mb = margin
    x, y, bw, bh = ml, mt, w - ml - mr, h - mt - mb
    r = radius if radius is not None else min(bw, bh) * 0.22
    # body
    rounded_rect(ctx, x, y, bw, bh, r)
    ctx.set_source(lin_grad(0, y, 0, y + bh, [(0, shade(colour, 1.35)), (0.5, colour), (1, shade(colour, 0.72))]))
    ctx.fill()
    # inner bottom shade and a lit lower rim
    ctx.save()
    rounded_rect(ctx, x, y, bw, bh, r)
    ctx.clip()
    ctx.rectangle(x, y + bh * 0.62, bw, bh * 0.38)
    ctx.set_source(lin_grad(0, y + bh * 0.62, 0, y + bh, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.18))]))
    ctx.fill()
    ctx.restore()
    # glossy highlight on the upper half
    ins = border + 2.5
    gr = max(2.0, r - ins * 0.6)
    rounded_rect(ctx, x + ins, y + ins, bw - 2 * ins, bh * 0.46 - ins, gr)
    ctx.set_source(lin_grad(0, y + ins, 0, y + bh * 0.46, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.06))]))
    ctx.fill()
    # border, drawn inside the body outline
    rounded_rect(ctx, x + border / 2, y + border / 2, bw - border, bh - border, max(1.0, r - border / 2))
    ctx.set_line_width(border)
    ctx.set_source_rgba(*shade(colour, 0.45))
    ctx.stroke()
    # thin dark rim outside the border for contrast on light backgrounds
    rounded_rect(ctx, x, y, bw, bh, r)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0.05, 0.05, 0.07, 0.6)
    ctx.stroke()
    return s, ctx, (x, y, bw, bh)


def finish(s):
    return with_shadow(s, sigma=2.6, dx=0, dy=3, opacity=0.5)


def small_button(text, colour, icon=None):
    w, h = 200, 90
    s, ctx, (x, y, bw, bh) = button_base(w, h, colour, radius=20)
    cx = x + bw / 2
    if icon == 'chevron_left':
        lab = label(w, h, text, cx + 17, y + bh / 2, 40, max_w=bw - 76, max_h=bh - 32)
        paint_surface(ctx, lab)
        ch = chevron_surface(w, h, x + 27, y + bh / 2, 12, 21, 8, direction=-1)
        paint_surface(ctx, ch)
    else:
        lab = label(w, h, text, cx, y + bh / 2, 44, max_w=bw - 36, max_h=bh - 30)
        paint_surface(ctx, lab)
    return finish(s)


def chevron_path(ctx, cx, cy, half_w, half_h, thick, direction=1):
    """A bold chevron (>) centred at cx, cy; direction -1 points left."""
    d = direction
    tip = cx + d * half_w
    back = cx - d * half_w
    ctx.move_to(back, cy - half_h)
    ctx.line_to(back + d * thick * 1.15, cy - half_h)
    ctx.line_to(tip, cy)
    ctx.line_to(back + d * thick * 1.15, cy + half_h)
    ctx.line_to(back, cy + half_h)
    ctx.line_to(tip - d * thick * 1.15, cy)
    ctx.close_path()


def chevron_surface(w, h, cx, cy, half_w, half_h, thick, direction=1, fill=(1, 1, 1, 1)):
    s, ctx = new(w, h)
    chevron_path(ctx, cx, cy, half_w, half_h, thick, direction)
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(5)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(path)
    ctx.set_source_rgba(*fill)
    ctx.fill()
    return with_shadow(s, sigma=1.5, dy=2, opacity=0.5)


# ---------------------------------------------------------------- icons -----

def chequered_flag(ctx, x, y, w, h, cells_x=6, cells_y=4):
    """A waving chequered flag on a pole; (x, y) is the top of the pole."""
    pole_h = h * 1.55
    # pole
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(x, y - 6)
    ctx.line_to(x, y + pole_h)
    ctx.set_line_width(13)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.move_to(x, y - 6)
    ctx.line_to(x, y + pole_h)
    ctx.set_line_width(7)
    ctx.set_source(lin_grad(x - 4, 0, x + 4, 0, [(0, hexc('#9aa0a8')), (0.4, hexc('#ffffff')), (1, hexc('#7d838c'))]))
    ctx.stroke()
    ctx.arc(x, y - 8, 7, 0, 2 * math.pi)
    ctx.set_source_rgba(*OUTLINE)
    ctx.fill()
    ctx.arc(x, y - 8, 4.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*hexc('#ffd21f'))
    ctx.fill()

    def pt(u, v):
        """Flag surface point: u along, v down, both 0..1, with a wave."""
        wave = math.sin(u * math.pi * 1.6 - 0.3) * h * 0.12 * u
        return x + 3 + u * w, y + v * h + wave + u * h * 0.05

    def quad(u0, v0, u1, v1, steps=6):
        ctx.move_to(*pt(u0, v0))
        for i in range(1, steps + 1):
            ctx.line_to(*pt(u0 + (u1 - u0) * i / steps, v0))
        for i in range(0, steps + 1):
            ctx.line_to(*pt(u1, v0 + (v1 - v0) * i / steps))
        for i in range(steps - 1, -1, -1):
            ctx.line_to(*pt(u0 + (u1 - u0) * i / steps, v1))
        for i in range(steps - 1, 0, -1):
            ctx.line_to(*pt(u0, v0 + (v1 - v0) * i / steps))
        ctx.close_path()

    quad(0, 0, 1, 1, 24)
    outline = ctx.copy_path()
    ctx.set_line_width(8)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(outline)
    ctx.set_source_rgba(0.97, 0.97, 0.97, 1)
    ctx.fill()
    for i in range(cells_x):
        for j in range(cells_y):
            if (i + j) % 2 == 0:
                quad(i / cells_x, j / cells_y, (i + 1) / cells_x, (j + 1) / cells_y)
                ctx.set_source_rgba(0.08, 0.08, 0.09, 1)
                ctx.fill()
    # folds: shade the troughs of the wave
    ctx.save()
    ctx.append_path(outline)
    ctx.clip()
    x0 = x + 3
    g = lin_grad(x0, 0, x0 + w, 0, [(0, (0, 0, 0, 0.0)), (0.2, (0, 0, 0, 0.18)), (0.45, (1, 1, 1, 0.12)),
                                    (0.75, (0, 0, 0, 0.22)), (1, (1, 1, 1, 0.05))])
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()


def gear_path(ctx, cx, cy, r_out, r_in, teeth):
    for i in range(teeth * 2):
        a0 = i * math.pi / teeth
        a1 = (i + 1) * math.pi / teeth
        r = r_out if i % 2 == 0 else r_in
        span = (a1 - a0) * 0.12
        if i == 0:
            ctx.move_to(cx + r * math.cos(a0 + span), cy + r * math.sin(a0 + span))
        ctx.arc(cx, cy, r, a0 + span, a1 - span)
    ctx.close_path()
    ctx.new_sub_path()
    ctx.arc_negative(cx, cy, r_in * 0.45, 2 * math.pi, 0)
    ctx.close_path()


def wrench_path(ctx, length, head_r, handle_w):
    """A spanner along +x from 0 to length, open jaw at the origin."""
    # handle
    ctx.move_to(head_r * 0.6, -handle_w / 2)
    ctx.line_to(length - handle_w * 0.7, -handle_w / 2)
    ctx.arc(length - handle_w * 0.7, 0, handle_w / 2, -math.pi / 2, math.pi / 2)
    ctx.line_to(head_r * 0.6, handle_w / 2)
    ctx.close_path()
    # open head: a disc with a slot
    ctx.new_sub_path()
    jaw = head_r * 0.42
    a = math.asin(jaw / head_r)
    ctx.arc(0, 0, head_r, a + math.pi, math.pi - a + 2 * math.pi)
    ctx.line_to(-head_r * 0.15, jaw)
    ctx.line_to(-head_r * 0.15, -jaw)
    ctx.close_path()
    # ring at the handle end
    ctx.new_sub_path()
    ctx.arc_negative(length - handle_w * 0.7, 0, handle_w * 0.22, 2 * math.pi, 0)
    ctx.close_path()


def garage_icon(ctx, cx, cy, size):
    """Gear behind a diagonal spanner, white with dark outline."""
    ctx.save()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    gear_path(ctx, cx + size * 0.18, cy - size * 0.05, size * 0.42, size * 0.32, 9)
    p = ctx.copy_path()
    ctx.set_line_width(8)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(p)
    ctx.set_source(lin_grad(0, cy - size * 0.5, 0, cy + size * 0.4,
                            [(0, hexc('#ffffff')), (1, hexc('#c9d3dd'))]))
    ctx.fill()
    ctx.restore()

    ctx.save()
    ctx.translate(cx - size * 0.42, cy - size * 0.34)
    ctx.rotate(math.radians(38))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    wrench_path(ctx, size * 1.05, size * 0.2, size * 0.14)
    p = ctx.copy_path()
    ctx.set_line_width(8)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.append_path(p)
    ctx.set_source(lin_grad(0, -size * 0.2, 0, size * 0.2,
                            [(0, hexc('#ffffff')), (0.5, hexc('#e8edf2')), (1, hexc('#aab4bf'))]))
    ctx.fill()
    ctx.restore()


def big_button(text, colour, icon):
    w, h = 380, 300
    s, ctx, (x, y, bw, bh) = button_base(w, h, colour, radius=42, margin=(6, 5, 6, 11), border=4)
    cx = x + bw / 2
    # a soft disc behind the icon
    icy = y + bh * 0.4
    ctx.arc(cx, icy, bh * 0.3, 0, 2 * math.pi)
    ctx.set_source(rad_grad(cx, icy, 0, bh * 0.3, [(0, (1, 1, 1, 0.22)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    ic, ictx = new(w, h)
    if icon == 'flag':
        chequered_flag(ictx, cx - 62, icy - 52, 132, 78)
    else:
        garage_icon(ictx, cx, icy + 4, 118)
    paint_surface(ctx, with_shadow(ic, sigma=2.5, dy=3, opacity=0.45))
    lab = label(w, h, text, cx, y + bh * 0.8, 62, max_w=bw - 50, max_h=60)
    paint_surface(ctx, lab)
    return finish(s)


TIER_LABELS = ('normal', 'fast', 'furious')


def tier_font_size(max_w, max_h):
    """One size for all three labels, the largest that fits the longest."""
    _, ctx = new(8, 8)
    return min(fit_font(ctx, t, max_w, max_h, 46) for t in TIER_LABELS)


TIER_SIZE = (240, 100)  # narrow enough that the padlock, centred 150 px right of the
                        # button's centre on the track screen, sits past its end


def tier_button(text, colour, level):
    w, h = TIER_SIZE
    s, ctx, (x, y, bw, bh) = button_base(w, h, colour, radius=24)
    # speed chevrons at the left: one, two or three; the label fills the rest
    label_x, label_w = 66, bw - 82
    for i in range(level):
        ch = chevron_surface(w, h, x + 24 + i * 13, y + bh / 2, 7, 15, 5, fill=(1, 1, 1, 0.95))
        paint_surface(ctx, ch)
    lx = x + label_x + label_w / 2
    lab = label(w, h, text, lx, y + bh / 2, tier_font_size(label_w, bh - 34), max_w=label_w + 20,
                max_h=bh - 20, mode='cap')
    paint_surface(ctx, lab)
    return finish(s)


# ----------------------------------------------------------------- arrows ---

def select_arrow(direction):
    """Big 100x140 selection chevron in accent orange."""
    w, h = 100, 140
    s, ctx = new(w, h)
    cx, cy = w / 2 + direction * 2, h / 2 - 2
    chevron_path(ctx, cx, cy, 30, 54, 24, direction)
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(8)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(path)
    ctx.set_source(lin_grad(0, cy - 54, 0, cy + 54, [(0, shade(ORANGE, 1.4)), (0.5, ORANGE),
                                                     (1, shade(ORANGE, 0.7))]))
    ctx.fill_preserve()
    # gloss on the upper arm
    ctx.save()
    ctx.clip()
    ctx.rectangle(0, 0, w, cy)
    ctx.set_source(lin_grad(0, cy - 54, 0, cy, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.05))]))
    ctx.fill()
    ctx.restore()
    ctx.append_path(path)
    ctx.set_line_width(2)
    ctx.set_source_rgba(*shade(ORANGE, 0.5))
    ctx.stroke()
    return with_shadow(s, sigma=3, dy=4, opacity=0.5)


def selection_mark():
    """80x80 rounded triangle pointing right, towards its tier button."""
    w, h = 80, 80
    s, ctx = new(w, h)
    pts = [(18, 12), (66, 39), (18, 66)]
    # rounded triangle through arcs at the corners
    r = 8
    n = len(pts)
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        a = (v1[0] / l1 * r, v1[1] / l1 * r)
        b = (v2[0] / l2 * r, v2[1] / l2 * r)
        if i == 0:
            ctx.move_to(p1[0] + a[0], p1[1] + a[1])
        else:
            ctx.line_to(p1[0] + a[0], p1[1] + a[1])
        ctx.curve_to(p1[0], p1[1], p1[0], p1[1], p1[0] + b[0], p1[1] + b[1])
    ctx.close_path()
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(7)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(path)
    ctx.set_source(lin_grad(0, 12, 0, 66, [(0, shade(CYAN, 1.45)), (0.5, CYAN), (1, shade(CYAN, 0.65))]))
    ctx.fill()
    ctx.move_to(24, 20)
    ctx.line_to(54, 37)
    ctx.line_to(24, 37)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    return with_shadow(s, sigma=2.5, dy=3, opacity=0.5)


# ---------------------------------------------------------------- padlock ---

def padlock():
    w, h = 80, 80
    s, ctx = new(w, h)
    cx = 40
    # shackle
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for lw, col in ((15, OUTLINE), (8.5, None)):
        ctx.new_path()
        ctx.move_to(cx - 15, 38)
        ctx.line_to(cx - 15, 25)
        ctx.arc(cx, 25, 15, math.pi, 2 * math.pi)
        ctx.line_to(cx + 15, 38)
        ctx.set_line_width(lw)
        if col:
            ctx.set_source_rgba(*col)
        else:
            ctx.set_source(lin_grad(cx - 20, 0, cx + 20, 0, [(0, hexc('#8d949c')), (0.3, hexc('#f4f6f8')),
                                                              (0.7, hexc('#b7bec6')), (1, hexc('#6f767e'))]))
        ctx.stroke()
    # body
    rounded_rect(ctx, cx - 25, 34, 50, 38, 8)
    path = ctx.copy_path()
    ctx.set_line_width(5)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(path)
    ctx.set_source(lin_grad(0, 34, 0, 72, [(0, hexc('#ffd766')), (0.5, hexc('#f0a91c')), (1, hexc('#b8740c'))]))
    ctx.fill()
    rounded_rect(ctx, cx - 21, 37.5, 42, 13, 5)
    ctx.set_source(lin_grad(0, 37, 0, 51, [(0, (1, 1, 1, 0.6)), (1, (1, 1, 1, 0.05))]))
    ctx.fill()
    # keyhole
    ctx.arc(cx, 50, 5, 0, 2 * math.pi)
    ctx.move_to(cx - 3, 52)
    ctx.line_to(cx + 3, 52)
    ctx.line_to(cx + 2.2, 63)
    ctx.line_to(cx - 2.2, 63)
    ctx.close_path()
    ctx.set_source_rgba(*hexc('#3a2508'))
    ctx.fill()
    return with_shadow(s, sigma=2.2, dy=2.5, opacity=0.55)


# ------------------------------------------------------------ stat segment --

def upgrade_segment():
    """34x40 stat bar segment, near-white so a multiplied tint reads true."""
    w, h = 34, 40
    s, ctx = new(w, h)
    x, y, bw, bh, r = 2, 1.5, 30, 37, 6
    rounded_rect(ctx, x, y, bw, bh, r)
    ctx.set_source(lin_grad(0, y, 0, y + bh, [(0, hexc('#ffffff')), (0.55, hexc('#f6f7f8')), (1, hexc('#d9dcdf'))]))
    ctx.fill()
    # bevel: light upper-left edge, darker lower-right edge
    rounded_rect(ctx, x + 1, y + 1, bw - 2, bh - 2, r - 1)
    ctx.set_line_width(2)
    ctx.set_source(lin_grad(x, y, x + bw, y + bh, [(0, (1, 1, 1, 1)), (0.5, (1, 1, 1, 0)),
                                                   (1, (0.55, 0.57, 0.6, 0.55))]))
    ctx.stroke()
    rounded_rect(ctx, x, y, bw, bh, r)
    ctx.set_line_width(1)
    ctx.set_source_rgba(0.45, 0.47, 0.5, 0.85)
    ctx.stroke()
    # a faint glossy band
    rounded_rect(ctx, x + 4, y + 3.5, bw - 8, bh * 0.32, 3)
    ctx.set_source(lin_grad(0, y + 3, 0, y + 3 + bh * 0.32, [(0, (1, 1, 1, 0.9)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    return s


# ---------------------------------------------------------- touch controls --
# The race screen makes each control's touch area bigger than its picture:
# 4 x w by 2 x h for the pedal, 2.5 x w by 2 x h for the arrows.
#   pedal  70 x 100 -> 280 x 200 touch area
#   arrow 110 x  90 -> 275 x 180 touch area (left, right, and the brake which
#                      is the same picture turned 90 degrees)
# About 180-200 px of a 720 px tall screen is a comfortable thumb target
# (roughly 2 cm on a phone held sideways) yet stays in the bottom third.
# Side by side, left + right + brake + pedal need at most
# 275 + 275 + 275 + 280 = 1105 px < 1280 px, so the four areas never overlap
# even when all of them sit along the bottom edge, with room to spare between
# the steering pair (left thumb) and the brake/pedal pair (right thumb).
ACC_SIZE = (70, 100)
ARROW_SIZE = (110, 90)

CONTROL_FILL = (1, 1, 1, 0.55)
CONTROL_EDGE = (0.1, 0.12, 0.15, 0.55)


def accelerator():
    w, h = ACC_SIZE
    s, ctx = new(w, h)
    x, y, bw, bh = 6, 4, w - 12, h - 10
    rounded_rect(ctx, x, y, bw, bh, 12)
    path = ctx.copy_path()
    ctx.set_source(lin_grad(0, y, 0, y + bh, [(0, (1, 1, 1, 0.62)), (1, (0.82, 0.84, 0.87, 0.5))]))
    ctx.fill()
    ctx.append_path(path)
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CONTROL_EDGE)
    ctx.stroke()
    # ribs of the pedal pad
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(6):
        yy = y + 16 + i * 12
        ctx.move_to(x + 12, yy)
        ctx.line_to(x + bw - 12, yy)
    ctx.set_line_width(4.5)
    ctx.set_source_rgba(0.15, 0.17, 0.2, 0.4)
    ctx.stroke()
    # top highlight
    rounded_rect(ctx, x + 4, y + 4, bw - 8, 10, 5)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    return with_shadow(s, sigma=2, dy=2, opacity=0.3)


def control_arrow():
    """Arrow pointing right at rotation 0."""
    w, h = ARROW_SIZE
    s, ctx = new(w, h)
    cy = h / 2 - 1
    ctx.move_to(10, cy - 16)
    ctx.line_to(54, cy - 16)
    ctx.line_to(54, cy - 36)
    ctx.line_to(100, cy)
    ctx.line_to(54, cy + 36)
    ctx.line_to(54, cy + 16)
    ctx.line_to(10, cy + 16)
    ctx.close_path()
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source(lin_grad(0, cy - 36, 0, cy + 36, [(0, (1, 1, 1, 0.65)), (1, (0.8, 0.82, 0.86, 0.5))]))
    ctx.fill()
    ctx.append_path(path)
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CONTROL_EDGE)
    ctx.stroke()
    ctx.move_to(14, cy - 12)
    ctx.line_to(56, cy - 12)
    ctx.line_to(58, cy - 28)
    ctx.line_to(86, cy - 4)
    ctx.line_to(14, cy - 4)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.3)
    ctx.fill()
    return with_shadow(s, sigma=2, dy=2, opacity=0.3)


def generate():
    save(big_button('RACE', ORANGE, 'flag'), 'Images', 'race.png')
    save(big_button('GARAGE', hexc('#1fa9bb'), 'garage'), 'Images', 'garage.png')
    save(small_button('BACK', SLATE, 'chevron_left'), 'Images', 'back.png')
    save(small_button('GO!', ORANGE), 'Images', 'go.png')
    save(small_button('BUY', GREEN), 'Images', 'buy.png')
    save(small_button('DRIVE', hexc('#1fa9bb')), 'Images', 'drive.png')
    save(select_arrow(-1), 'Images', 'left.png')
    save(select_arrow(1), 'Images', 'right.png')
    save(tier_button('normal', GREEN, 1), 'Images', 'normal.png')
    save(tier_button('fast', ORANGE, 2), 'Images', 'fast.png')
    save(tier_button('furious', RED, 3), 'Images', 'furious.png')
    save(padlock(), 'Images', 'locked.png')
    save(selection_mark(), 'Images', 'arrow2.png')
    save(upgrade_segment(), 'Images', 'upgr.png')
    save(accelerator(), 'Images', 'acc.png')
    save(control_arrow(), 'Images', 'arrow.png')
    from . import scenes
    scenes.generate()
