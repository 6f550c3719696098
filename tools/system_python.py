"""The content tools draw with pycairo, which comes from Debian's python3-cairo.
A python3 from pyenv or a venv first in PATH cannot see it, so a tool that
finds pycairo or numpy missing runs itself again under /usr/bin/python3."""

import os
import sys

SYSTEM_PYTHON = '/usr/bin/python3'
RERUN_MARK = 'APEX_TOOLS_REEXEC'  # set once re-run, so a broken system python cannot loop


def ensure_cairo_and_numpy(tool, debian_packages):
    """Returns when cairo and numpy import; otherwise re-runs the program under the
    system python, or exits naming the Debian packages that provide them."""
    try:
        import cairo  # noqa: F401
        import numpy  # noqa: F401
        return
    except ImportError:
        pass
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) \
            and not os.environ.get(RERUN_MARK):
        os.environ[RERUN_MARK] = '1'
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    sys.exit('%s: needs pycairo and numpy (Debian: apt-get install %s)' % (tool, debian_packages))
