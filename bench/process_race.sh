#!/usr/bin/env bash
# The program a user runs, timed from launch to exit with hyperfine:
#   - a whole autopilot race on each track, `apexloop --headless --autopilot
#     --set track=N` (the player record's own tier and car: a new player's,
#     tier 1 and car 1), by a returning player and on a first launch; x real
#     time is the race time its `race result` line gives divided by the
#     median wall time
#   - headless start-up: `apexloop --headless` with an empty script, launch
#     to exit (engine, game start-up, the first screen, and the way out), for
#     a returning player (the data folder of an earlier launch) and for a
#     first launch (a fresh data folder)
#   - peak memory (maximum resident set) of each race, with GNU time
# Usage: bench/process_race.sh [BUILD_DIR] [RUNS] [TRACKS...]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-20}
shift 2 2>/dev/null || shift $#
TRACKS=("$@")
[ ${#TRACKS[@]} -gt 0 ] || TRACKS=(1 2 3 4 5)
APP=$(realpath "$BUILD/apexloop")
WORK=$(mktemp -d /tmp/apexloop-process-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
for tool in hyperfine python3 /usr/bin/time; do
  command -v $tool >/dev/null || { echo "process_race.sh: $tool is missing (scripts/deps.sh installs it)"; exit 2; }
done

median() { python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.2f %.2f %.2f' % (r['median']*1000, r['min']*1000, r['max']*1000))" "$1"; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# The player: one who launched the game once before (the record that launch
# made, copied afresh for every run, so that each run is the same race), and
# a first launch (no record yet: made and written as the run starts).
: > "$WORK/empty.script"
"$APP" --headless --script "$WORK/empty.script" --data-dir "$WORK/player" >/dev/null
printf '%-8s %-9s %8s %10s %16s %12s %8s\n' track player race_s median_ms min..max_ms x_real_time peak_MB
for n in "${TRACKS[@]}"; do
  for who in returning first; do
    if [ $who = returning ]; then prep="rm -rf $WORK/data && cp -r $WORK/player $WORK/data"; else prep="rm -rf $WORK/data"; fi
    bash -c "$prep"
    line=$(/usr/bin/time -f 'peak %M' -o "$WORK/time.txt" "$APP" --headless --autopilot --set track=$n --data-dir "$WORK/data" | grep 'race result')
    race=$(sed -n 's/.* time=\([0-9.]*\) .*/\1/p' <<<"$line")
    peak=$(awk '/peak/ {printf "%.1f", $2/1024}' "$WORK/time.txt")
    # -N runs the prepare step without a shell too: its `&&` needs one.
    hyperfine -N -w 2 -r "$RUNS" --prepare "bash -c '$prep'" --export-json "$WORK/h.json" \
      "$APP --headless --autopilot --set track=$n --data-dir $WORK/data" >/dev/null 2>&1
    read -r med lo hi < <(median "$WORK/h.json")
    x=$(python3 -c "print('%.0f' % ($race * 1000 / $med))")
    printf '%-8s %-9s %8s %10s %16s %12s %8s\n' "$n" "$who" "$race" "$med" "$lo..$hi" "$x" "$peak"
  done
done
# A returning player's start-up (the data folder of an earlier launch), and
# a first launch's (a fresh folder: the player record made and written).
rm -rf "$WORK/kept" && "$APP" --headless --script "$WORK/empty.script" --data-dir "$WORK/kept" >/dev/null
hyperfine -N -w 3 -r "$((RUNS * 2))" --export-json "$WORK/s.json" \
  "$APP --headless --script $WORK/empty.script --data-dir $WORK/kept" >/dev/null 2>&1
read -r med lo hi < <(median "$WORK/s.json")
echo "start-up, returning player (empty script, launch to exit): median ${med} ms (min $lo, max $hi)"
hyperfine -N -w 3 -r "$((RUNS * 2))" --prepare "rm -rf $WORK/data" --export-json "$WORK/f.json" \
  "$APP --headless --script $WORK/empty.script --data-dir $WORK/data" >/dev/null 2>&1
read -r med lo hi < <(median "$WORK/f.json")
echo "start-up, first launch (empty script, fresh data folder): median ${med} ms (min $lo, max $hi)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
