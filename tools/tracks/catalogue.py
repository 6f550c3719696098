"""The asset catalogue every track shares: files, natural sizes, physics templates.

Contacts the race needs: both cars (categories 1 and 2) must meet every road
piece, obstacle and line. Road pieces are category 4, everything in the
"objects" layer category 8, all with mask 3 (both cars).
"""

import math

from game_tables import read_table
from geometry import make_clockwise, is_convex
from pieces import PIECES

ROAD_CAT, OBJ_CAT, CARS = 4, 8, 3


def shape(kind, cat, mask, **kw):
    s = {'kind': kind}
    s.update(kw)
    s.update({'density': 1, 'friction': 0, 'bounce': 0,
              'categoryBits': cat, 'maskBits': mask, 'groupIndex': 0})
    return s


def template(body, sensor, shapes, enabled=True):
    return {'enabled': enabled, 'bodyType': body, 'sensor': sensor,
            'fixedRotation': False, 'sleepingAllowed': True, 'bullet': False,
            'shapes': shapes}


def poly(points, cat=OBJ_CAT, mask=CARS):
    pts = make_clockwise([(round(float(x), 2), round(float(y), 2)) for x, y in points])
    assert 3 <= len(pts) <= 8 and is_convex(pts), points
    return shape('Polygon', cat, mask, points=[[x, y] for x, y in pts])


def rect(cat=OBJ_CAT, mask=CARS):
    return shape('Rectangle', cat, mask)


def round_(r, cat=OBJ_CAT, mask=CARS):
    return shape('Round', cat, mask, radius=r)


# --- outlines shared with the pictures (object_art.py draws inside exactly these)

def superellipse(a, b, n, count, start=0.0, stop=2 * math.pi, p=2.6):
    out = []
    for k in range(count):
        t = start + (stop - start) * k / (count - 1 if stop - start < 2 * math.pi - 1e-9 else count)
        c, s = math.cos(t), math.sin(t)
        x = a * math.copysign(abs(c) ** (2.0 / p), c)
        y = b * math.copysign(abs(s) ** (2.0 / p), s)
        out.append((x, y))
    return out


def blob_halves(a, b, p=2.6):
    """Two convex 8-point polygons that together cover a superellipse blob."""
    top = superellipse(a, b, 0, 8, math.pi, 2 * math.pi, p)       # y < 0 half, left to right
    bottom = superellipse(a, b, 0, 8, 0.0, math.pi, p)            # y > 0 half, right to left
    return [top, bottom]


GRAVEL = dict(a=268.0, b=257.0, p=2.4)          # obst1: gravel trap
PUDDLE = dict(a=246.0, b=240.0, p=2.1)          # obst5: water puddle
OIL = dict(a=246.0, b=58.0, p=2.0)              # obst4: oil slick
TYRES = (496.0, 92.0)                           # obst2: half length, half depth of the tyre wall
STAND = (500.0, 108.0)                          # obst3: half size of the grandstand roof
TREE_R = 56.0                                   # trunk and low branches
ROCK1 = [(-128, -38), (-86, -101), (6, -112), (104, -78), (138, 8), (102, 92), (-8, 112), (-112, 74)]
ROCK3 = [(-52, -14), (-30, -42), (10, -45), (46, -22), (54, 12), (30, 40), (-10, 45), (-46, 26)]

# the cars' outlines are the game's own
CAR5 = read_table('levels/CarOutlines.h', 'kOpponentCarOutline')
CAR1B = read_table('levels/CarOutlines.h', 'kPlayerCarOutline')


def catalogue():
    cat = {}
    for name, piece in PIECES.items():
        cat[name] = {'file': piece.file, 'width': piece.size[0], 'height': piece.size[1],
                     'physics': template('static', True,
                                         [shape('Polygon', ROAD_CAT, CARS, points=[[x, y] for x, y in p])
                                          for p in piece.polygons()])}

    def add(name, size, phys):
        cat[name] = {'file': name.replace('_png', '.png'), 'width': size[0], 'height': size[1], 'physics': phys}

    add('barrier_png', (70, 995), template('static', False, [rect()]))
    add('barrier_l_png', (995, 70), template('static', False, [rect()]))
    add('obst1_png', (560, 538), template('static', True, [poly(p) for p in blob_halves(**GRAVEL)]))
    tw, td = TYRES
    add('obst2_png', (1024, 256), template('static', False, [poly(
        [(-tw, -td * 0.6), (-tw + td * 0.4, -td), (tw - td * 0.4, -td), (tw, -td * 0.6),
         (tw, td * 0.6), (tw - td * 0.4, td), (-tw + td * 0.4, td), (-tw, td * 0.6)])]))
    sw, sd = STAND
    add('obst3_png', (1024, 256), template('static', False, [poly([(-sw, -sd), (sw, -sd), (sw, sd), (-sw, sd)])]))
    add('obst4_png', (512, 128), template('static', True, [poly(superellipse(OIL['a'], OIL['b'], 0, 8, p=OIL['p']))]))
    add('obst5_png', (512, 512), template('static', True, [poly(p) for p in blob_halves(**PUDDLE)]))
    add('tree_png', (150, 138), template('static', False, [round_(TREE_R)]))
    add('rock1_png', (297, 248), template('static', False, [poly(ROCK1)]))
    add('rock3_png', (120, 99), template('static', False, [poly(ROCK3)]))
    add('blockade_png', (1024, 64), template('static', False, [rect()]))
    add('finish_png', (600, 211), template('static', True, [rect()]))
    add('unlock_png', (1024, 64), template('static', True, [rect()]))
    # the four entries every track description carries as they are
    add('grass1_png', (590, 590), {'enabled': False, 'bodyType': 'static', 'sensor': False,
                                   'fixedRotation': False, 'sleepingAllowed': True, 'bullet': False,
                                   'shapes': []})
    add('car1b_png', (64, 128), template('dynamic', False, [shape('Polygon', 1, 14, points=CAR1B)]))
    add('car5_png', (64, 128), template('dynamic', False, [shape('Polygon', 2, 29, points=CAR5)]))
    add('point_png', (256, 256), template('dynamic', True, [shape('Rectangle', 16, 2)]))
    return cat


OBSTACLES = ['obst1_png', 'obst2_png', 'obst3_png', 'obst4_png', 'obst5_png', 'tree_png', 'rock1_png', 'rock3_png']
SOLID_OBSTACLES = {'obst2_png', 'obst3_png', 'tree_png', 'rock1_png', 'rock3_png'}
