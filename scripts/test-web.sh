#!/usr/bin/env bash
# Builds the browser version and drives it in Debian's headless Chromium through
# the DevTools protocol (puppeteer-core from npm, pointed at the installed
# browser; it never downloads one): the toolchain check page, then the game
# played by touch to a race's finish. Screenshots, the page's console and the
# measured figures (perf.json) go to build-web/test-output/ (or $APEX_WEB_OUT).
# Any console error fails the run.
#
#   scripts/test-web.sh          # the browser tests (about four minutes)
#   scripts/test-web.sh --perf   # also a race on the autopilot, timed without the tests' polling
set -euo pipefail
cd "$(dirname "$0")/.."

perf=0
for a in "$@"; do
  case "$a" in
    --perf) perf=1 ;;
    *) echo "test-web: unknown option $a" >&2; exit 2 ;;
  esac
done

scripts/web.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  echo "test-web: installing ${need[*]}"
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi

# The DevTools driver, exactly as locked; reinstalled only when the lock changes.
stamp=tests/web/node_modules/.installed-lock
if ! cmp -s tests/web/package-lock.json "$stamp" 2>/dev/null; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
  cp tests/web/package-lock.json "$stamp"
fi

export APEX_WEB_OUT=${APEX_WEB_OUT:-$PWD/build-web/test-output}
rm -rf "$APEX_WEB_OUT"
mkdir -p "$APEX_WEB_OUT"
cd tests/web
tests=(webtest.test.mjs game.test.mjs)
((perf)) && tests+=(perf.test.mjs)
# One browser at a time: the frame times are measured, and a machine with two
# cores has none to spare.
exec timeout 1200 node --test --test-concurrency=1 "${tests[@]}"
