#!/usr/bin/env bash
# Installs what is missing, builds the game alone and starts it in a window.
# (scripts/test.sh builds everything: the tests and the benchmarks too.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
CMAKE_ARGS="${CMAKE_ARGS:-}" scripts/build.sh apexloop
exec build/apexloop "$@"
