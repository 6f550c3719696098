#!/usr/bin/env bash
# CI: the game in its real SDL window on a virtual display (Xvfb), played
# from outside with key presses from the title through the menus, the garage's
# "free coins" offer, a whole race (the autopilot at the wheel, --autodrive)
# and back to the track screen. Checks that no advert placeholder is ever
# drawn and that the bonus card is the game's own and pays once; leaves its
# screenshots in OUT_DIR (default build/window-check/). About two minutes,
# most of it the race in real time.
#   scripts/check-window.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh window
scripts/build.sh apexloop
# Debian's own Python, which has the python3-pil that deps.sh installed.
exec /usr/bin/python3 scripts/check_window.py build/apexloop "${1:-build/window-check}"
