"""The content tools draw with pycairo, compute with numpy and write JPEG with
Pillow, all three from Debian (python3-cairo, python3-numpy, python3-pil).
A python3 from pyenv or a venv first in PATH cannot see them, so a tool that
finds one missing runs itself again under /usr/bin/python3."""

import os
import sys

SYSTEM_PYTHON = '/usr/bin/python3'
RERUN_MARK = 'APEX_TOOLS_REEXEC'  # set once re-run, so a broken system python cannot loop


def ensure_libraries(tool, debian_packages):
    """Returns when cairo, numpy and PIL import; otherwise re-runs the program under
    the system python, or exits naming the Debian packages that provide them."""
    try:
        import cairo  # noqa: F401
        import numpy  # noqa: F401
        import PIL  # noqa: F401
        return
    except ImportError:
        pass
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) \
            and not os.environ.get(RERUN_MARK):
        os.environ[RERUN_MARK] = '1'
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    sys.exit('%s: needs pycairo, numpy and Pillow (Debian: apt-get install %s)' % (tool, debian_packages))
