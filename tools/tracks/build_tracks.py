#!/usr/bin/env python3
"""Builds the five tracks: the track art, the track descriptions and their pictures.

    python3 tools/tracks/build_tracks.py              # everything
    python3 tools/tracks/build_tracks.py art          # only the asset images
    python3 tools/tracks/build_tracks.py levels 2 3   # only some tracks (descriptions + pictures)

Writes Images/<asset>.png (the track assets), levels/levelN.json and
docs/tracks/levelN.png at the repository root. The output is deterministic.
Check the descriptions with the C++ checker (tools/tracks/trackcheck).
"""

import os
import sys


def _system_python():
    """pycairo comes with the system's python3-cairo; another python3 first in PATH cannot see it."""
    try:
        import cairo  # noqa: F401
        import numpy  # noqa: F401
        return
    except ImportError:
        pass
    system = '/usr/bin/python3'
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
            and not os.environ.get('APEX_TRACKS_REEXEC'):
        os.environ['APEX_TRACKS_REEXEC'] = '1'
        os.execv(system, [system] + sys.argv)
    sys.exit('build_tracks: needs pycairo and numpy (Debian: apt-get install python3-cairo python3-numpy)')


_system_python()
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.dirname(os.path.dirname(HERE))

import art  # noqa: E402
import build  # noqa: E402
import circuits  # noqa: E402
import overview  # noqa: E402


def make_art():
    files = art.draw_road_pieces(ROOT) + art.draw_objects(ROOT)
    for f in files:
        print('wrote', os.path.relpath(f, ROOT))
    check_road_art()


def check_road_art():
    """The sensor outlines of every road piece cover the asphalt drawn in its picture."""
    for name, overlap, extra, missing in art.road_coverage(ROOT):
        print('%-6s sensor and asphalt agree on %.2f%% (%d px of sensor off the asphalt, %d px of asphalt off it)'
              % (name, 100 * overlap, extra, missing))
        if overlap < 0.99:
            sys.exit('build_tracks: the sensor of %s does not follow its picture' % name)


def make_level(n):
    track = build.build(n, circuits.TRACKS[n])
    if track.problems:
        sys.exit('level%d: %s' % (n, '; '.join(track.problems)))
    desc = build.describe(track)
    path = os.path.join(ROOT, 'levels', 'level%d.json' % n)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(build.dumps(desc))
    pic = overview.render(desc, ROOT, os.path.join(ROOT, 'docs', 'tracks', 'level%d.png' % n), 'level%d' % n)
    print('wrote', os.path.relpath(path, ROOT), 'and', os.path.relpath(pic, ROOT))


def main(argv):
    what = argv[0] if argv else 'all'
    if what in ('all', 'art'):
        make_art()
    if what in ('all', 'levels'):
        nums = [int(a) for a in argv[1:]] or sorted(circuits.TRACKS)
        for n in nums:
            make_level(n)


if __name__ == '__main__':
    main(sys.argv[1:])
