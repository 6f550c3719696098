#!/usr/bin/env python3
"""Builds the five tracks: the track art, the track descriptions and their pictures.

    python3 tools/tracks/build_tracks.py              # everything
    python3 tools/tracks/build_tracks.py art          # only the asset images
    python3 tools/tracks/build_tracks.py levels 2 3   # only some tracks (descriptions + pictures)

Writes Images/<asset>.png (the track assets), levels/levelN.json and
docs/tracks/levelN.png with its small copy Images/mapN.png (the track screen's picture)
at the repository root. The output is deterministic.
Check the descriptions with the C++ checker (tools/tracks/trackcheck).
"""

import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # the track modules, then tools/ for the shared art helpers

from system_python import ensure_libraries  # noqa: E402

ensure_libraries('build_tracks', 'python3-cairo python3-numpy python3-pil')

import build  # noqa: E402
import circuits  # noqa: E402
import object_art  # noqa: E402
import overview  # noqa: E402
import road_art  # noqa: E402
from art.common import ROOT, out_path, save  # noqa: E402


def make_art():
    for name, surf in itertools.chain(road_art.road_pictures(), object_art.object_pictures()):
        print('wrote', os.path.relpath(save(surf, 'Images', name), ROOT))
    check_road_art()


def check_road_art():
    """The sensor outlines of every road piece cover the asphalt drawn in its picture."""
    for name, overlap, extra, missing in road_art.road_coverage(ROOT):
        print('%-6s sensor and asphalt agree on %.2f%% (%d px of sensor off the asphalt, %d px of asphalt off it)'
              % (name, 100 * overlap, extra, missing))
        if overlap < 0.99:
            sys.exit('build_tracks: the sensor of %s does not follow its picture' % name)
    entry, exit_ = road_art.grid_joint_steps(ROOT)
    print('6_png  ends against a straight: largest step %.0f at the entry, %.0f at the exit' % (entry, exit_))
    if max(entry, exit_) > 12:
        sys.exit('build_tracks: the grid does not run on from the straights at its ends (a seam shows)')


def make_level(n):
    track = build.build(n, circuits.TRACKS[n])
    if track.problems:
        sys.exit('level%d: %s' % (n, '; '.join(track.problems)))
    desc = build.describe(track)
    path = out_path('levels', 'level%d.json' % n)
    with open(path, 'w') as f:
        f.write(build.dumps(desc))
    pic = overview.render(desc, ROOT, os.path.join(ROOT, 'docs', 'tracks', 'level%d.png' % n), 'level%d' % n)
    # the track screen's small picture of the circuit, from the same overview
    small = overview.thumbnail(pic, out_path('Images', 'map%d.png' % n))
    print('wrote', os.path.relpath(path, ROOT), 'and', os.path.relpath(pic, ROOT), 'and', os.path.relpath(small, ROOT))


def main(argv):
    what = argv[0] if argv else 'all'
    if what in ('-h', '--help'):
        print(__doc__.strip())
        return
    if what not in ('all', 'art', 'levels'):
        sys.exit('build_tracks: unknown command %r (known: all, art, levels)' % what)
    if what in ('all', 'art'):
        make_art()
    if what in ('all', 'levels'):
        nums = [int(a) for a in argv[1:]] or sorted(circuits.TRACKS)
        for n in nums:
            make_level(n)


if __name__ == '__main__':
    main(sys.argv[1:])
