#!/usr/bin/env python3
"""Draws every picture and synthesises every sound the game ships.

    python3 tools/gen_assets.py            # everything
    python3 tools/gen_assets.py cars ui    # only some groups
    python3 tools/gen_assets.py --check    # only verify the committed files

Output goes to Images/, sounds/ and packaging/icons/ at the repository root. The result is
deterministic (fixed random seeds), so re-running it gives the same files.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from system_python import ensure_libraries  # noqa: E402

ensure_libraries('gen_assets', 'python3-cairo python3-numpy python3-pil lame')

from art import audio, cars, check, glyphs, help, icon, race_sounds, tiles, ui  # noqa: E402

GROUPS = {
    'tiles': tiles.generate,
    'cars': cars.generate,
    'ui': ui.generate,
    'glyphs': glyphs.generate,
    'help': help.generate,
    'audio': audio.generate,
    'race_sounds': race_sounds.generate,
    'icons': icon.generate,
}


def main(argv):
    only_check = '--check' in argv
    names = [a for a in argv if not a.startswith('-')]
    unknown = [n for n in names if n not in GROUPS]
    if unknown:
        sys.exit('unknown group(s): %s (known: %s)' % (', '.join(unknown), ', '.join(GROUPS)))
    if not only_check:
        for name in names or list(GROUPS):
            print('generating', name, flush=True)
            GROUPS[name]()
    problems = check.run()
    for p in problems:
        print('PROBLEM:', p)
    if problems:
        sys.exit(1)
    print('all assets present and well-formed')


if __name__ == '__main__':
    main(sys.argv[1:])
