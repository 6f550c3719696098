"""The program's icon for desktop menus: a loop of track on a navy badge with
a yellow sports car on the bottom straight, in the hicolor sizes.

Drawn on a 512 design grid and rendered at each size from the vectors, not
scaled down from one picture. Below 48 pixels the kerbs and the car's details
would blur into noise, so the small sizes draw a plain edge and a plain car.
"""

import math

import cairo

from . import cars
from .common import ASPHALT, CYAN, KERB_RED, KERB_WHITE, ORANGE, hexc, lin_grad, new, rounded_rect, save

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
GRID = 512.0
DETAIL_FROM = 48
ROAD = 80.0
KERB = 12.0
CENTRE_Y = 268.0
RADIUS = 92.0
X0, X1 = 190.0, 322.0  # the ends of the straights
CAR_YELLOW = hexc('#f3c21b')  # the paint of car16, drawn in full from 48 pixels up
BADGE_TOP, BADGE_BOTTOM = hexc('#2d3d57'), hexc('#121925')


def icon_path(n):
    return ('packaging', 'icons', 'hicolor', '%dx%d' % (n, n), 'apps', 'apexloop.png')


def loop(ctx):
    """Stadium-shaped loop: two straights joined by half circles."""
    ctx.new_path()
    top, bottom = CENTRE_Y - RADIUS, CENTRE_Y + RADIUS
    ctx.move_to(X0, bottom)
    ctx.line_to(X1, bottom)
    ctx.arc_negative(X1, CENTRE_Y, RADIUS, math.pi / 2, -math.pi / 2)
    ctx.line_to(X0, top)
    ctx.arc_negative(X0, CENTRE_Y, RADIUS, -math.pi / 2, -3 * math.pi / 2)
    ctx.close_path()


def badge(ctx):
    rounded_rect(ctx, 24, 24, GRID - 48, GRID - 48, 104)
    ctx.set_source(lin_grad(0, 24, 0, GRID - 24, [(0, BADGE_TOP), (1, BADGE_BOTTOM)]))
    ctx.fill_preserve()
    ctx.set_line_width(12)
    ctx.set_source(lin_grad(0, 24, GRID, GRID - 24, [(0, ORANGE), (1, CYAN)]))
    ctx.stroke()


def road(ctx, detailed):
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if detailed:
        loop(ctx)
        ctx.set_line_width(ROAD + 2 * KERB)
        ctx.set_source_rgba(*KERB_WHITE)
        ctx.stroke()
        loop(ctx)
        ctx.set_dash([20, 20])
        ctx.set_source_rgba(*KERB_RED)
        ctx.stroke()
        ctx.set_dash([])
    else:
        loop(ctx)
        ctx.set_line_width(ROAD + 2 * KERB + 8)
        ctx.set_source_rgba(*KERB_WHITE)
        ctx.stroke()
    loop(ctx)
    ctx.set_line_width(ROAD)
    ctx.set_source_rgba(*ASPHALT)
    ctx.stroke()
    if detailed:
        # the start line across the bottom straight, behind the car
        cell = ROAD / 6
        for i in range(6):
            for j in range(2):
                ctx.rectangle(X0 + j * cell, CENTRE_Y + RADIUS - ROAD / 2 + i * cell, cell, cell)
                c = (1, 1, 1, 1) if (i + j) % 2 == 0 else (0.08, 0.08, 0.1, 1)
                ctx.set_source_rgba(*c)
                ctx.fill()


def car(ctx, n, detailed):
    """The yellow sports car heading right along the bottom straight."""
    ctx.save()
    ctx.translate(X1 - 20, CENTRE_Y + RADIUS)
    ctx.rotate(math.pi / 2)
    if detailed:
        scale = max(1, int(math.ceil(n / GRID * 2)))
        pic = cars.render(cars.car_designs()['car16'], scale)
        k = 1.2 / scale
        ctx.scale(k, k)
        ctx.set_source_surface(pic, -pic.get_width() / 2.0, -pic.get_height() / 2.0)
        ctx.get_source().set_filter(cairo.FILTER_BEST)
        ctx.paint()
    else:
        rounded_rect(ctx, -34, -72, 68, 144, 26)
        ctx.set_source_rgba(*CAR_YELLOW)
        ctx.fill()
        rounded_rect(ctx, -25, -30, 50, 38, 10)
        ctx.set_source_rgba(*BADGE_BOTTOM)
        ctx.fill()
    ctx.restore()


def icon(n):
    s, ctx = new(n, n)
    ctx.scale(n / GRID, n / GRID)
    detailed = n >= DETAIL_FROM
    badge(ctx)
    road(ctx, detailed)
    car(ctx, n, detailed)
    return s


def generate():
    for n in SIZES:
        save(icon(n), *icon_path(n))
