#!/usr/bin/env python3
"""Draws every picture and synthesises every sound the game ships.

    python3 tools/gen_assets.py            # everything
    python3 tools/gen_assets.py cars ui    # only some groups
    python3 tools/gen_assets.py --check    # only verify the committed files

Output goes to Images/ and sounds/ at the repository root. The result is
deterministic (fixed random seeds), so re-running it gives the same files.
"""

import os
import sys


def _reexec_with_system_python():
    """pycairo comes from Debian's python3-cairo; a python3 from pyenv or a venv
    first in PATH cannot see it, so fall back to /usr/bin/python3."""
    try:
        import cairo  # noqa: F401
        import numpy  # noqa: F401
        return
    except ImportError:
        pass
    system = '/usr/bin/python3'
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
            and not os.environ.get('APEX_GEN_REEXEC'):
        os.environ['APEX_GEN_REEXEC'] = '1'
        os.execv(system, [system] + sys.argv)
    sys.exit('gen_assets: needs pycairo and numpy (Debian: apt-get install python3-cairo python3-numpy lame)')


_reexec_with_system_python()

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import audio, cars, check, glyphs, tiles, ui  # noqa: E402

GROUPS = {
    'tiles': tiles.generate,
    'cars': cars.generate,
    'ui': ui.generate,
    'glyphs': glyphs.generate,
    'audio': audio.generate,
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
