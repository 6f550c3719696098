"""The five circuits, written by hand.

Each circuit is a turtle walk of road pieces (see layout.py for the tokens),
starting at the exit of the last corner onto the start straight, heading north.
Distances for the start arrangement are measured along the centreline, back
from the grid (the player's start) or forward to "p1".

    grid            distance from the start of the walk to the grid
    to_p1           grid -> p1
    blockade_back   blockade -> grid
    finish_back     finish -> grid
    unlock_back     unlock -> grid
    rotations       finish, blockade, unlock
    player_lateral  the player's start, right of the centreline (negative: left)
    enemy           the opponent's start from the player's: (right, ahead)
    point_rules     ('pin', mark, k, offset): p<k> stands offset units after mark
                    ('before', mark, k, offset): exactly k points come before mark
    objects         how many of each asset the "objects" layer holds
"""

TRACKS = {}

# Track 1: long start straight up the west side, a sweeping first corner, two
# fingers hanging from the top, a loop tucked into the east side and a wavy
# run home along the bottom.
TRACKS[1] = dict(
    background=105 / 255,
    tokens=[
        ('S', 2, 1700, {'fixed': True}), ('G',), ('S', 3, 1800),      # start straight
        ('B', 1), ('B', 1), ('B', 1),                                 # sweeping turn 1
        ('S', 1, 886),
        ('W', 1), ('V',), ('S', 2, 1300), ('W', -1), ('W', -1), ('S', 4, 2100), ('W', 1),   # deep finger
        ('S', 1, 886),
        ('C', 1), ('S', 1, 886), ('C', -1), ('C', -1), ('C', 1),     # short finger
        ('S', 2, 1500),
        ('C', 1),                                                     # north-east corner
        ('S', 1, 886),
        ('C', 1), ('V',), ('S', 1, 886), ('C', -1), ('C', -1), ('V',), ('S', 1, 886), ('C', 1),  # east loop
        ('C', 1),                                                     # south-east corner
        ('S', 1, 886),
        ('B', -1), ('B', 1),
        ('V',),
        ('B', 1), ('S', 1, 886), ('B', -1),
        ('V',),
        ('B', -1), ('B', 1),
        ('S', 4, 2300),                                               # the unlock line is here
        ('V',),
        ('C', 1),                                                     # last corner
    ],
    extent=(9600, 5500), length=42300,
    grid=1700 + 462.5, to_p1=520, blockade_back=530, finish_back=1630, unlock_back=1630 + 3790,
    rotations=(0, 0, 78),
    blockade_scale=(1.84765625, 1.25),
    player_lateral=-60, enemy=(120, 0), player_size=(100, 160),
    points=41, point_rules=[('pin', 'finish', 41, 0), ('before', 'unlock', 35, 0)],
    max_gap=3738 * 1.05, min_gap=290,
    objects={'barrier_png': 23, 'barrier_l_png': 32, 'obst1_png': 19, 'obst2_png': 13, 'obst3_png': 9,
             'obst4_png': 2, 'obst5_png': 1, 'tree_png': 0, 'rock1_png': 0, 'rock3_png': 0},
)

# Track 2: a compact, twisty square. The start straight climbs the east side
# from a hook in the south-east corner; a finger hangs from the top, a long
# loop reaches in from the west, and the lap ends with the swing up through
# the hook: the unlock on the long diagonal, the finish, a right-hander onto
# the blockade and the last left-hander onto the grid.
TRACKS[2] = dict(
    background=192 / 255,
    tokens=[
        ('S', 2, 1400),                                               # start straight: grid, p1
        ('V',),
        ('W', -1),                                                    # north-east corner
        ('S', 2, 1600),
        ('C', -1), ('V',), ('C', 1), ('C', 1), ('S', 1, 886), ('C', -1),   # finger from the top
        ('V',),
        ('S', 1, 860), ('K', -15), ('S', 1, 860), ('K', -15),        # a slow drift to the south-west
        ('B', 1),
        ('W', -1),                                                    # north-west corner
        ('S', 1, 886),
        ('V',),
        ('W', -1), ('V',), ('W', 1), ('W', 1), ('S', 2, 1800), ('W', -1),  # loop in from the west
        ('C', -1), ('C', 1),                                          # jink
        ('C', -1),                                                    # south-west corner
        ('S', 4, 2600),
        ('B', -1), ('B', 1),
        ('S', 2, 1150),
        ('C', -1), ('B', -1),                                         # up the diagonal, heading 330
        ('S', 3, 2400, {'fixed': True}),                              # the unlock line is here
        ('B', 1), ('B', 1),
        ('S', 1, 886),                                                # finish
        ('B', 1), ('B', 1),
        ('S', 1, 886),                                                # blockade
        ('B', -1), ('B', -1), ('B', -1),                              # last corner
    ],
    extent=(7700, 7900), length=38500,
    grid=90, to_p1=910, blockade_back=900, finish_back=900 + 1200, unlock_back=900 + 1200 + 3430,
    rotations=(42, 100, 321),
    player_lateral=-36, enemy=(72, 152), player_size=(100, 160),
    points=30, point_rules=[('before', 'finish', 28, 0), ('before', 'unlock', 25, 0), ('pin', 'blockade', 30, 500)],
    max_gap=2638 * 1.05, min_gap=400,
    objects={'barrier_png': 25, 'barrier_l_png': 30, 'obst1_png': 14, 'obst2_png': 7, 'obst3_png': 9,
             'obst4_png': 9, 'obst5_png': 15, 'tree_png': 1, 'rock1_png': 1, 'rock3_png': 1},
)

# Track 3: a wide circuit round a big infield. The start straight runs up the
# east side from a long diagonal; the top has a flowing run of esses between a
# stepped first corner and a sweeping left-hander, the bottom a kink-and-hairpin
# section before the dive onto the diagonal, where the unlock line stands.
TRACKS[3] = dict(
    background=192 / 255,
    tokens=[
        ('S', 3, 2500, {'fixed': True}),
        ('C', -1),
        ('S', 1, 886),
        ('V',),
        ('C', 1),
        ('C', -1),
        ('S', 3, 2040),
        ('V',),
        ('W', 1),
        ('W', -1),
        ('B', -1),
        ('B', -1),
        ('B', -1),
        ('V',),
        ('S', 3, 2040),
        ('V',),
        ('C', -1),
        ('S', 2, 1470),
        ('C', 1),
        ('C', -1),
        ('S', 2, 1470),
        ('C', -1),
        ('V',),
        ('C', 1),
        ('C', 1),
        ('S', 1, 886),
        ('C', -1),
        ('B', -1),
        ('B', -1),
        ('B', 1),
        ('B', 1),
        ('B', 1),
        ('W', 1),
        ('W', -1),
        ('B', -1),
        ('B', -1),
        ('B', -1),
        ('S', 2, 1700, {'fixed': True}),
        ('B', -1),
        ('V',),
    ],
    extent=(10700, 7400), length=37700,
    grid=890, to_p1=1470, blockade_back=350, finish_back=690, unlock_back=690 + 3230,
    rotations=(0, 357, 28),
    player_lateral=-64, enemy=(128, 184), player_size=(100, 160),
    points=32, point_rules=[('pin', 'finish', 32, -150), ('before', 'unlock', 28, 0)],
    max_gap=2452 * 1.05, min_gap=620,
    objects={'barrier_png': 23, 'barrier_l_png': 30, 'obst1_png': 15, 'obst2_png': 10, 'obst3_png': 6,
             'obst4_png': 8, 'obst5_png': 14, 'tree_png': 1, 'rock1_png': 0, 'rock3_png': 0},
)

# Track 4: tall and long. A 6 km-long start straight climbs the east side with
# the unlock line near its foot; the west side sends two long fingers across
# the infield, a third comes up from the bottom before the sweeping last corner.
TRACKS[4] = dict(
    background=192 / 255,
    tokens=[
        ('S', 9, 6300, {'fixed': True}),   # start straight: unlock, finish, blockade, grid, p1
        ('V',),
        ('S', 1, 886),
        ('C', -1),   # north-east corner
        ('S', 3, 2000),
        ('V',),
        ('B', 1),
        ('B', -1),
        ('V',),
        ('B', -1),
        ('B', 1),
        ('S', 2, 1300),
        ('C', -1),   # north-west corner
        ('S', 2, 1300),
        ('C', -1),   # first finger in from the west
        ('V',),
        ('S', 3, 2300),
        ('C', 1),
        ('C', 1),
        ('V',),
        ('V',),
        ('S', 1, 886),
        ('C', -1),
        ('S', 1, 886),
        ('C', -1),   # second finger in from the west
        ('V',),
        ('S', 2, 1300),
        ('W', 1),
        ('W', 1),
        ('V',),
        ('C', -1),
        ('B', -1),
        ('B', 1),
        ('S', 1, 886),
        ('W', -1),   # south-west corner
        ('B', 1),
        ('B', -1),
        ('B', -1),
        ('B', 1),
        ('S', 1, 886),
        ('C', -1),   # finger up from the bottom
        ('V',),
        ('C', 1),
        ('C', 1),
        ('S', 1, 886),
        ('C', -1),
        ('B', -1),   # sweeping last corner
        ('B', -1),
        ('B', -1),
    ],
    # two esses and one straight are drawn a touch larger or narrower
    scaled={5: (1328 / 1321, 672 / 670), 8: (1328 / 1321, 672 / 670), 16: (288 / 291, 928 / 926)},
    extent=(7600, 10500), length=47300,
    grid=4900, to_p1=1300, blockade_back=310, finish_back=780, unlock_back=780 + 3820,
    rotations=(0, 0, 0),
    player_lateral=71, enemy=(-142, 116), player_size=(100, 160),
    points=33, point_rules=[('pin', 'finish', 33, -150), ('before', 'unlock', 29, 0)],
    max_gap=3292 * 1.05, min_gap=450,
    objects={'barrier_png': 34, 'barrier_l_png': 26, 'obst1_png': 13, 'obst2_png': 10, 'obst3_png': 7,
             'obst4_png': 13, 'obst5_png': 16, 'tree_png': 0, 'rock1_png': 0, 'rock3_png': 0},
)

# Track 5: the short one. A kart-like knot of square corners round three
# fingers - from the top, from the east side and up from the bottom - with the
# whole lap arrangement on the start straight up the west side.
TRACKS[5] = dict(
    background=192 / 255,
    tokens=[
        ('S', 5, 3300, {'fixed': True}),   # start straight: unlock, finish, blockade, grid, p1
        ('V',),
        ('C', 1),   # north-west corner
        ('S', 2, 1200),
        ('C', 1),   # finger from the top
        ('S', 1, 886),
        ('C', -1),
        ('C', -1),
        ('C', 1),
        ('S', 1, 886),
        ('B', 1),
        ('B', -1),
        ('C', 1),   # north-east corner
        ('S', 3, 1600),
        ('C', 1),   # finger in from the east
        ('S', 1, 886),
        ('C', -1),
        ('C', -1),
        ('C', 1),
        ('S', 1, 886),
        ('C', 1),   # south-east corner
        ('B', 1),
        ('B', -1),
        ('W', 1),   # finger up from the bottom
        ('S', 1, 886),
        ('W', -1),
        ('W', -1),
        ('W', 1),
        ('S', 2, 1200),
        ('B', 1),   # last corner
        ('B', 1),
        ('B', 1),
    ],
    extent=(5800, 6300), length=28000,
    grid=2140, to_p1=1050, blockade_back=180, finish_back=530, unlock_back=530 + 1310,
    rotations=(0, 0, 0),
    player_lateral=-48, enemy=(96, 182), player_size=(100, 160),
    points=23, point_rules=[('pin', 'unlock', 23, -100)],
    max_gap=3033 * 1.05, min_gap=620, spread_limit=128.0,
    fence_sides=('top', 'left'),
    objects={'barrier_png': 7, 'barrier_l_png': 9, 'obst1_png': 8, 'obst2_png': 13, 'obst3_png': 5,
             'obst4_png': 10, 'obst5_png': 9, 'tree_png': 0, 'rock1_png': 1, 'rock3_png': 1},
)
