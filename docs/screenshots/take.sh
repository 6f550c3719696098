#!/usr/bin/env bash
# Retakes the pictures headless. The menus from a record with some progress:
# 12500 coins, races 1 to 7 open, best times on tracks 1 and 2, car 2 driven,
# and the records table in records.json; then two races, the autopilot
# driving, the track's target ghost ahead.
# Last, the pause dialog and its help page over the paused race.
set -euo pipefail
cd "$(dirname "$0")/../.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp docs/screenshots/record.json "$data/playerData.txt"
mkdir -p "$data/ghosts"
cp docs/screenshots/records.json "$data/ghosts/records.json"
build/apexloop --headless --data-dir "$data" --script docs/screenshots/menus.script >/dev/null
# The script's virtual time counts from start-up: "go!" comes at 1.8 s.
race() {
  local at=$1 shot=$2; shift 2
  printf 'wait %s\nshot %s\n' "$at" "$shot" > "$data/race.script"
  build/apexloop --headless --autopilot "$@" --data-dir "$(mktemp -d -p "$data")" --script "$data/race.script" >/dev/null
}
race 3700 docs/screenshots/race.png --set track=1 --set tier=3 --set car=1
race 3000 docs/screenshots/race_ghost.png --set track=1 --set tier=1 --set car=1
# The pause dialog, and its HELP page over the paused race.
printf 'wait 3000\nkey back up\nwait 100\nshot docs/screenshots/dialog_pause.png\nalert 3\nwait 300\nshot docs/screenshots/race_help.png\n' > "$data/pause.script"
build/apexloop --headless --autopilot --set track=1 --set tier=1 --set car=1 --data-dir "$(mktemp -d -p "$data")" \
  --script "$data/pause.script" >/dev/null
# A race under way with either camera, on two tracks, and the results card of
# a won and of a lost race on two tracks (each shot 3.5 s after the finish, as
# the fade ends: the race times are the autopilot's, tests/fixtures/race).
race 9000 docs/screenshots/race_centred_1.png --set track=1 --set tier=1 --set car=1 --set camera=centred
race 9000 docs/screenshots/race_lookahead_1.png --set track=1 --set tier=1 --set car=1 --set camera=look-ahead
race 12000 docs/screenshots/race_centred_3.png --set track=3 --set tier=1 --set car=11 --set camera=centred
race 12000 docs/screenshots/race_lookahead_3.png --set track=3 --set tier=1 --set car=11 --set camera=look-ahead
race 93500 docs/screenshots/results_won_1.png --set track=1 --set tier=1 --set car=1
race 85300 docs/screenshots/results_won_2.png --set track=2 --set tier=1 --set car=1 --set camera=look-ahead
race 76400 docs/screenshots/results_lost_5.png --set track=5 --set tier=2 --set car=1
race 127500 docs/screenshots/results_lost_4.png --set track=4 --set tier=2 --set car=1 --set camera=look-ahead
