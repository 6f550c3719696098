"""A picture of a whole track: road, barriers, obstacles, racing line, path points,
the three lines and the start grid, drawn from the track description itself."""

import math
import os

import cairo

from art.common import CYAN, FONT, ORANGE, hexc, polyline_path, rounded_rect, set_src

SCALE = 0.1


def _load(root, file, cache):
    if file not in cache:
        path = os.path.join(root, 'Images', file)
        cache[file] = cairo.ImageSurface.create_from_png(path) if os.path.exists(path) else None
    return cache[file]


def _draw_image(ctx, surf, o, asset):
    ctx.save()
    ctx.translate(o['x'], o['y'])
    ctx.rotate(math.radians(o.get('rotation', 0)))
    ctx.scale(o.get('xScale', 1), o.get('yScale', 1))
    ctx.translate(-asset['width'] / 2, -asset['height'] / 2)
    if surf is not None:
        ctx.set_source_surface(surf, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint()
    else:
        ctx.rectangle(0, 0, asset['width'], asset['height'])
        set_src(ctx, (1, 0, 1, 0.6))
        ctx.fill()
    ctx.restore()


def _car(ctx, x, y, colour):
    ctx.save()
    ctx.translate(x, y)
    rounded_rect(ctx, -32, -64, 64, 128, 16)
    set_src(ctx, colour)
    ctx.fill_preserve()
    ctx.set_line_width(8)
    set_src(ctx, (0.1, 0.1, 0.1, 1))
    ctx.stroke()
    ctx.rectangle(-22, -40, 44, 26)
    set_src(ctx, (0.1, 0.12, 0.16, 0.9))
    ctx.fill()
    ctx.restore()


def render(desc, root, out_path, title=None):
    W, H = desc['canvas']['width'], desc['canvas']['height']
    # the picture holds the canvas and everything that stands outside it
    lo, hi = [0.0, 0.0], [float(W), float(H)]
    for layer in desc['layers']:
        for o in layer['objects']:
            r = max(o.get('width', 0), o.get('height', 0)) / 2.0
            lo = [min(lo[0], o['x'] - r), min(lo[1], o['y'] - r)]
            hi = [max(hi[0], o['x'] + r), max(hi[1], o['y'] + r)]
    margin = 150
    lo = [lo[0] - margin, lo[1] - margin - 300]
    hi = [hi[0] + margin + 400, hi[1] + margin]
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int((hi[0] - lo[0]) * SCALE), int((hi[1] - lo[1]) * SCALE))
    ctx = cairo.Context(surf)
    ctx.scale(SCALE, SCALE)
    ctx.translate(-lo[0], -lo[1])
    # ground
    ctx.rectangle(lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1])
    set_src(ctx, hexc('#cdb98a') if desc['name'] != 'level1' else hexc('#7d9a5a'))
    ctx.fill()
    ctx.rectangle(0, 0, W, H)
    ctx.set_line_width(12)
    ctx.set_dash([80, 60])
    set_src(ctx, (0, 0, 0, 0.25))
    ctx.stroke()
    ctx.set_dash([])
    assets = desc['assets']
    cache = {}
    layers = {l['name']: l['objects'] for l in desc['layers']}
    for o in layers['road'] + layers['objects']:
        a = assets[o['asset']]
        _draw_image(ctx, _load(root, a['file'], cache), o, a)
    # racing line and path points
    pts = [(o['x'], o['y']) for o in layers['path']]
    polyline_path(ctx, pts, close=True)
    ctx.set_line_width(22)
    set_src(ctx, (*CYAN[:3], 0.95))
    ctx.stroke()
    for k, (x, y) in enumerate(pts):
        ctx.new_path()
        ctx.arc(x, y, 95, 0, 2 * math.pi)
        set_src(ctx, (1, 1, 1, 0.92) if k else (*ORANGE[:3], 1))
        ctx.fill_preserve()
        ctx.set_line_width(14)
        set_src(ctx, (0.1, 0.1, 0.12, 1))
        ctx.stroke()
        set_src(ctx, (0.1, 0.1, 0.12, 1))
        ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(100)
        label = str(k + 1)
        e = ctx.text_extents(label)
        ctx.move_to(x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing)
        ctx.show_text(label)
    # start grid
    pl = layers['player'][0]
    en = layers['enemy'][0]
    _car(ctx, pl['x'], pl['y'], (*ORANGE[:3], 1))
    _car(ctx, en['x'], en['y'], (*CYAN[:3], 1))
    # labels for the three lines
    ctx.set_font_size(150)
    for o in layers['objects']:
        if o['name'] in ('finish', 'unlock', 'blockade'):
            text = o['name'].upper()
            e = ctx.text_extents(text)
            x, y = o['x'] + 420, o['y'] - 60
            ctx.rectangle(x - 20, y - e.height - 30, e.width + 40, e.height + 60)
            set_src(ctx, (0.1, 0.1, 0.12, 0.8))
            ctx.fill()
            ctx.move_to(x - e.x_bearing, y)
            set_src(ctx, (1, 1, 1, 1))
            ctx.show_text(text)
    if title:
        ctx.set_font_size(260)
        ctx.move_to(lo[0] + 60, lo[1] + 280)
        set_src(ctx, (0.1, 0.1, 0.12, 1))
        ctx.show_text(title)
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    surf.write_to_png(out_path)
    return out_path


def thumbnail(overview_png, out_path, max_w=320, max_h=240):
    """The overview picture shrunk to fit max_w x max_h: the track screen's picture of the circuit."""
    src = cairo.ImageSurface.create_from_png(overview_png)
    k = min(max_w / src.get_width(), max_h / src.get_height())
    w, h = int(round(src.get_width() * k)), int(round(src.get_height() * k))
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.scale(k, k)
    ctx.set_source_surface(src, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_BEST)
    ctx.paint()
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    surf.write_to_png(out_path)
    return out_path
