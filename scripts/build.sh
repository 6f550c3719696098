#!/usr/bin/env bash
# Configures and builds into build/ (Ninja). Arguments are build targets
# (none: everything); CMAKE_ARGS in the environment go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja ${CMAKE_ARGS:-} >/dev/null
# As many jobs as cores, but never more than the memory can hold: the heavy
# test and physics units take up to about 1.5 GB each to compile.
jobs=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  by_memory=$((avail_kb / (1536 * 1024)))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
if [ $# -gt 0 ]; then
  cmake --build build --parallel "$jobs" --target "$@"
else
  cmake --build build --parallel "$jobs"
fi
