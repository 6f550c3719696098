#!/usr/bin/env bash
# Records the target ghost of each shipped track, the good run a new player
# races until they beat it: the autopilot's race with car 6 (a mid-range car)
# on tier 1, written to levels/ghosts/levelN.json. Each one is then played
# back headless and must come out as recorded.
#
#   tools/ghosts/make_targets.sh [BUILD_DIR]      (default: build)
#
# Run it again whenever a track changes: a ghost driven on another version of
# its track is ignored by the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$root/build}/apexloop
out=$root/levels/ghosts
offline=(--set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/)
[ -x "$bin" ] || { echo "no $bin: build the game first" >&2; exit 2; }
mkdir -p "$out"
for track in 1 2 3 4 5; do
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  "$bin" --headless --autopilot --set track=$track --set tier=1 --set car=6 "${offline[@]}" \
    --data-dir "$data" --record "$out/level$track.json" | grep '^race result'
  "$bin" --headless --replay "$out/level$track.json" "${offline[@]}" --data-dir "$data" | grep '^replay: the race came out'
  rm -rf "$data"
done
