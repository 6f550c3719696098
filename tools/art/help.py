"""The help page's pictures: the keys of the keyboard, the gamepad's controls and the
race's touch controls, each key drawn as a cap with what it does written below."""

import cairo

from .common import ORANGE, hexc, new, rounded_rect, save, set_font, with_shadow

CAP = hexc('#2b3447')
CAP_TOP = hexc('#46536d')
INK = (1, 1, 1, 1)
NOTE = hexc('#ffd23f')
W, H = 360, 250


def cap(ctx, x, y, w, h, text, size=22, colour=CAP):
    """One key cap with its label, top-left at (x, y)."""
    rounded_rect(ctx, x, y + 4, w, h, 9)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, 9)
    ctx.set_source_rgba(*colour)
    ctx.fill()
    rounded_rect(ctx, x + 4, y + 3, w - 8, h * 0.55, 7)
    ctx.set_source_rgba(*CAP_TOP[:3], 0.55)
    ctx.fill()
    rounded_rect(ctx, x + 1, y + 1, w - 2, h - 2, 9)
    ctx.set_line_width(2)
    ctx.set_source_rgba(0.06, 0.07, 0.1, 1)
    ctx.stroke()
    centred(ctx, text, x + w / 2, y + h / 2, size, INK)


def centred(ctx, text, cx, cy, size, colour, bold=True):
    set_font(ctx, size, bold)
    e = ctx.text_extents(text)
    ctx.move_to(cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing)
    ctx.set_source_rgba(*colour)
    ctx.show_text(text)


def arrows(ctx, x, y, labels, k=52):
    """Four caps in the arrow-key cross: up above, left, down, right below."""
    up, left, down, right = labels
    cap(ctx, x + k + 4, y, k, k, up)
    cap(ctx, x, y + k + 8, k, k, left)
    cap(ctx, x + k + 4, y + k + 8, k, k, down)
    cap(ctx, x + 2 * k + 8, y + k + 8, k, k, right)


def keyboard():
    s, ctx = new(W, H)
    arrows(ctx, 8, 10, ['\u2191', '\u2190', '\u2193', '\u2192'])
    arrows(ctx, 186, 10, ['W', 'A', 'S', 'D'])
    centred(ctx, 'gas  brake  steer', W / 2, 142, 20, NOTE)
    cap(ctx, 20, 168, 110, 50, 'Esc', 20)
    centred(ctx, 'pause', 75, 236, 18, NOTE)
    cap(ctx, 160, 168, 110, 50, 'Enter', 20)
    centred(ctx, 'choose', 215, 236, 18, NOTE)
    cap(ctx, 290, 168, 62, 50, 'F11', 18)
    centred(ctx, 'full', 321, 236, 18, NOTE)
    return with_shadow(s, sigma=2, dy=2, opacity=0.3)


def gamepad():
    s, ctx = new(W, H)
    # the pad's body
    rounded_rect(ctx, 20, 20, 320, 150, 60)
    ctx.set_source_rgba(*hexc('#1c2230'))
    ctx.fill()
    rounded_rect(ctx, 20, 20, 320, 150, 60)
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CAP_TOP)
    ctx.stroke()
    # the cross on the left
    for (x, y, w, h) in [(78, 54, 30, 86), (50, 82, 86, 30)]:
        rounded_rect(ctx, x, y, w, h, 6)
        ctx.set_source_rgba(*CAP)
        ctx.fill()
    # two buttons on the right
    for (cx, cy, t, colour) in [(250, 112, 'A', hexc('#3fae49')), (290, 76, 'B', hexc('#d8312b'))]:
        ctx.arc(cx, cy, 22, 0, 6.2832)
        ctx.set_source_rgba(*colour)
        ctx.fill()
        centred(ctx, t, cx, cy, 22, INK)
    # the triggers
    for (x, t) in [(40, 'LT'), (270, 'RT')]:
        rounded_rect(ctx, x, 2, 52, 26, 8)
        ctx.set_source_rgba(*ORANGE)
        ctx.fill()
        centred(ctx, t, x + 26, 15, 16, INK)
    centred(ctx, 'cross or stick: drive', W / 2, 196, 20, NOTE)
    centred(ctx, 'RT gas  LT brake  A choose  B pause', W / 2, 226, 17, NOTE)
    return with_shadow(s, sigma=2, dy=2, opacity=0.3)


def touch():
    s, ctx = new(W, H)
    # the screen, with the four controls where the race puts them
    rounded_rect(ctx, 10, 10, 340, 190, 14)
    ctx.set_source_rgba(*hexc('#30503a'))
    ctx.fill()
    rounded_rect(ctx, 10, 10, 340, 190, 14)
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CAP_TOP)
    ctx.stroke()
    cap(ctx, 24, 136, 50, 50, '\u2190')
    cap(ctx, 84, 136, 50, 50, '\u2192')
    cap(ctx, 280, 84, 56, 50, 'gas', 18, ORANGE)
    cap(ctx, 280, 140, 56, 50, '\u2193')
    rounded_rect(ctx, 130, 14, 100, 30, 8)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.fill()
    centred(ctx, 'pause', 180, 29, 16, INK)
    centred(ctx, 'steer left, gas and brake right', W / 2, 226, 18, NOTE)
    return with_shadow(s, sigma=2, dy=2, opacity=0.3)


def generate():
    save(keyboard(), 'Images', 'help_keys.png')
    save(gamepad(), 'Images', 'help_pad.png')
    save(touch(), 'Images', 'help_touch.png')
