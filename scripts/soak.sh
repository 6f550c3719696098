#!/usr/bin/env bash
# Long reliability runs, with their figures:
#
#   scripts/soak.sh [kill [N]] [random [SECONDS]]     (default: kill 1000 random 1800)
#
# kill N: N launches of the headless game that save all the time (a profile
#   save and a record save every two frames), each killed with SIGKILL at a
#   random moment. After every kill: no torn file (both files whole and
#   parseable), no lost progress (the record keeps its coins; the profile holds
#   the last save the game reported done, or the one after it), no damaged
#   copy ever made. Then one more start that runs to its end: no temporary
#   file may be left.
# random SECONDS: the random-input monkey across every screen and races, with
#   the online services, under AddressSanitizer and UndefinedBehaviorSanitizer
#   (build-asan/), seed after seed for that long; any report fails it.
# Exit status non-zero when a check failed. SOAK_BUILD_DIR=DIR runs the kill
# campaign on DIR/apexloop as it is (no build).
set -euo pipefail
cd "$(dirname "$0")/.."

kills=-1
seconds=-1
while [ $# -gt 0 ]; do
  case "$1" in
    kill) kills=1000; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then kills=$2; shift; fi ;;
    random) seconds=1800; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then seconds=$2; shift; fi ;;
    *) echo "usage: scripts/soak.sh [kill [N]] [random [SECONDS]]" >&2; exit 2 ;;
  esac
  shift
done
if [ "$kills" -lt 0 ] && [ "$seconds" -lt 0 ]; then kills=1000; seconds=1800; fi
status=0

offline=(--set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/)
token="cHVzaC1yZWdpc3RyYXRpb24tdG9rZW4tZm9yLXRlc3Rz:APA91bHqsoak"

# A whole profile: the five keys, one object.
profile_whole() {
  local f=$1
  [ -s "$f" ] || return 1
  local text; text=$(cat "$f")
  [[ "$text" == \{*\} ]] || return 1
  for k in id userName pushId pushRegId googleId; do [[ "$text" == *"\"$k\":\""* ]] || return 1; done
}
# A whole record, with the progress the campaign started from.
record_whole() {
  local f=$1
  [ -s "$f" ] || return 1
  local text; text=$(cat "$f")
  [[ "$text" == \{*\} ]] || return 1
  for k in musicOn soundsOn ratetime best acc spd brk coins chosen trackchosen difficulty car var; do
    [[ "$text" == *"\"$k\":"* ]] || return 1
  done
  [[ "$text" == *'"coins":12345'* && "$text" == *'"musicOn":true'* ]]
}
# "g-I-K" as one number that grows with every save: I * 100000 + K.
save_number() { local g=${1#g-}; echo $(( ${g%-*} * 100000 + ${g#*-} )); }

kill_campaign() {
  local n=$1
  if [ -z "${SOAK_BUILD_DIR:-}" ]; then
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build --parallel "${SOAK_BUILD_JOBS:-6}" --target apexloop >/dev/null
  fi
  local game=${SOAK_BUILD_DIR:-build}/apexloop
  local work; work=$(mktemp -d "${TMPDIR:-/tmp}/apexloop-soak-XXXXXX")
  local data=$work/data
  mkdir -p "$data"
  # The player's progress so far.
  printf '%s' '{"acc":[1,2,3,4,5,4,5,7,7,7,10],"best":[45.3,52.8,99999,99999,99999,99999,99999,99999,99999,99999],"brk":[2,2,3,2,3,4,5,6,7,7,10],"car":[1,1,0,0,0,0,0,0,0,0,0],"chosen":2,"coins":12345,"difficulty":2,"musicOn":true,"ratetime":0,"soundsOn":true,"spd":[1,2,2,3,3,6,5,5,6,8,10],"trackchosen":1,"var":[1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}' \
    >"$data/playerData.txt"
  local torn=0 lost=0 damaged=0 left=0 leftOpen=0 saves=0 kept=0 before=0
  for ((i = 1; i <= n; i++)); do
    # Each launch: to the track screen, then a profile save (a new game-network
    # player) and a record save (an arrow tap) every two frames.
    {
      echo "wait 700"; echo "tap 300 200"; echo "wait 900"; echo "tap 890 360"; echo "wait 900"
      echo "push ids push-player-1 $token"
      for ((k = 1; k <= 3000; k++)); do
        echo "gamenet init"; echo "gamenet player P$k g-$i-$k"; echo "frames 1"; echo "tap 1040 300"; echo "frames 1"
      done
    } >"$work/script.txt"
    "$game" --headless --data-dir "$data" --script "$work/script.txt" "${offline[@]}" >"$work/out.txt" 2>&1 &
    local pid=$!
    sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    if grep -qE 'could not be read|does not hold a profile|kept as' "$work/out.txt"; then
      damaged=$((damaged + 1)); echo "launch $i: found a damaged file:"; grep -E 'could not be read|does not hold a profile|kept as' "$work/out.txt"
    fi
    if ls "$data" | grep -q '\.damaged-'; then damaged=$((damaged + 1)); echo "launch $i: a damaged copy was made"; fi
    if ! record_whole "$data/playerData.txt"; then torn=$((torn + 1)); echo "launch $i: record torn or progress lost"; fi
    local temps; temps=$(find "$data" -name '*.tmp-*' | wc -l)
    left=$((left + temps))
    leftOpen=$((leftOpen + $(find "$data" -name '*.tmp-*' -perm /077 | wc -l)))
    if [ -e "$data/UserProfile.txt" ]; then
      if ! profile_whole "$data/UserProfile.txt"; then torn=$((torn + 1)); echo "launch $i: profile torn"; continue; fi
      # The last save the game reported done before the kill.
      local done_id; done_id=$(grep -B1 -x 'Writing to the file' "$work/out.txt" | grep -o '"googleId":"g-[0-9]*-[0-9]*"' | tail -1 | cut -d'"' -f4 || true)
      local now_id; now_id=$(grep -o '"googleId":"[^"]*"' "$data/UserProfile.txt" | cut -d'"' -f4)
      local now=0 want=$before
      [[ "$now_id" == g-*-* ]] && now=$(save_number "$now_id")
      if [ -n "$done_id" ]; then want=$(save_number "$done_id"); saves=$((saves + $(grep -cx 'Writing to the file' "$work/out.txt"))); fi
      if [ "$now" -lt "$want" ]; then lost=$((lost + 1)); echo "launch $i: profile holds $now_id, the game had saved $done_id"; fi
      [ "$now" -gt "$want" ] && kept=$((kept + 1))  # renamed, killed before it could say so
      before=$now
    fi
  done

  # The next start, to its end: a record save and a profile save.
  printf 'wait 700\npush ids push-player-1 %s\nframes 2\n' "$token" >"$work/last.txt"
  "$game" --headless --data-dir "$data" --script "$work/last.txt" "${offline[@]}" >"$work/out.txt" 2>&1
  local after; after=$(find "$data" -name '*.tmp-*' | wc -l)
  record_whole "$data/playerData.txt" || { torn=$((torn + 1)); echo "after the last start: record not whole"; }
  profile_whole "$data/UserProfile.txt" || { torn=$((torn + 1)); echo "after the last start: profile not whole"; }

  echo "kill campaign: $n kills during saves; saves reported done $saves; temp files left by the kills $left" \
       "(readable by others: $leftOpen); saves done but not yet reported when killed $kept"
  echo "kill campaign: torn files $torn, lost progress $lost, damaged copies $damaged, temp files after the next start $after"
  if [ $((torn + lost + damaged + after + leftOpen)) -ne 0 ]; then status=1; fi
  rm -rf "$work"
}

random_run() {
  local s=$1
  cmake -S . -B build-asan -G Ninja -DAPEX_SANITIZE=ON >/dev/null
  cmake --build build-asan --parallel "${SOAK_BUILD_JOBS:-6}" --target test_screens >/dev/null
  local log; log=$(mktemp "${TMPDIR:-/tmp}/apexloop-random-XXXXXX.log")
  local rc=0
  APEX_SOAK_SECONDS=$s ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
    build-asan/tests/test_screens --gtest_filter='GameUnderRandomInput.*' >"$log" 2>&1 || rc=$?
  local reports; reports=$(grep -cE 'runtime error|ERROR: (Address|Leak)Sanitizer' "$log" || true)
  grep -h '^soak:' "$log" | sed "s/^soak:/random input: $s s under ASan+UBSan:/" || true
  echo "random input: sanitizer reports $reports, test exit status $rc"
  if [ "$rc" -ne 0 ] || [ "$reports" -ne 0 ]; then
    status=1
    echo "random input: see $log"
  else
    rm -f "$log"
  fi
}

[ "$kills" -gt 0 ] && kill_campaign "$kills"
[ "$seconds" -gt 0 ] && random_run "$seconds"
exit $status
