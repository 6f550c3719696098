"""Bitmap font: one 50x64 PNG per character under Images/chars/.

The game lays text out with a fixed 50-unit advance, so every glyph is centred
horizontally in its cell; all glyphs share one baseline so that words sit on a
line (a full stop stays low, a 'g' hangs below). White fill, a round dark
outline and a soft shadow keep them readable from half to double size on any
background.

With a fixed advance, a proportional font's letters would float apart, so the
letters are stretched sideways until their ink (outline included) fills most
of the cell: about 40 of the 50 pixels for ordinary letters and digits. Thin
letters such as c, s or r get a little more stretch so the line reads evenly;
truly narrow characters (i, l, 1, punctuation) stay narrow.
"""

import string

import cairo

from .common import OUTLINE, new, save, set_font, with_shadow

CELL_W, CELL_H = 50, 64
EM = 50.0          # font size in pixels
OUTLINE_W = 3.4    # half of the stroke width, i.e. how far the outline reaches out
MAX_INK_W = CELL_W - 2 * OUTLINE_W - 5  # wider letters (m, w) are narrowed to fit
STRETCH = 1.18     # least sideways stretch of any glyph: heavier stems, wider letters
MAX_STRETCH = 1.45  # thin letters may stretch up to this to reach FILL_W
FILL_W = 36.0      # fill width (outline excluded) that ordinary letters aim for
# narrow characters keep their own width: i, l and punctuation get only the
# common stretch (so their stems match), a '1' none (its flag and foot would
# otherwise make it as wide as the other digits)
NARROW = dict.fromkeys('il:.,!', STRETCH)
NARROW['1'] = 1.0

PUNCTUATION = {
    'sp': ' ', 'colon': ':', 'dot': '.', 'ex': '!', 'slash': '/', 'plus': '+', 'comma': ',',
}


# The texts are lower case; key names in hints are capitals of their own.
CAPITALS = 'R'


def all_glyphs():
    g = {c: c for c in string.ascii_lowercase}
    g.update({c: c for c in CAPITALS})
    g.update({d: d for d in string.digits})
    g.update(PUNCTUATION)
    return g


def baseline():
    """Baseline that centres the full ascender-to-descender range in the cell."""
    s, ctx = new(8, 8)
    set_font(ctx, EM)
    e = ctx.text_extents('bdfhklgjpqy0')
    top, bottom = e.y_bearing, e.y_bearing + e.height
    # leave a little more room below for the shadow
    return (CELL_H - 2.0) / 2.0 - (top + bottom) / 2.0


def stretch(ch, width):
    """Sideways scale for a glyph whose unstretched fill is width pixels wide."""
    if width <= 0:
        return 1.0
    sx = NARROW.get(ch) or min(MAX_STRETCH, max(STRETCH, FILL_W / width))
    return min(sx, MAX_INK_W / width)


def glyph(ch, base_y):
    s, ctx = new(CELL_W, CELL_H)
    if ch == ' ':
        return s
    set_font(ctx, EM)
    e = ctx.text_extents(ch)
    sx = stretch(ch, e.width)
    ctx.save()
    ctx.translate(CELL_W / 2.0, base_y)
    ctx.scale(sx, 1.0)
    ctx.move_to(-e.width / 2.0 - e.x_bearing, 0)
    ctx.text_path(ch)
    ctx.restore()
    path = ctx.copy_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(OUTLINE_W * 2)
    ctx.set_source_rgba(*OUTLINE)
    ctx.stroke()
    ctx.append_path(path)
    g = cairo.LinearGradient(0, base_y - EM * 0.75, 0, base_y)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 0.93, 0.95, 0.97, 1)
    ctx.set_source(g)
    ctx.fill()
    return with_shadow(s, sigma=1.3, dx=0.8, dy=1.6, opacity=0.6)


def generate():
    by = baseline()
    for name, ch in all_glyphs().items():
        save(glyph(ch, by), 'Images', 'chars', name + '.png')
