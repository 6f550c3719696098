#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each one with its seed
# corpus (fuzz/seeds/TARGET) and dictionary (fuzz/dict/TARGET.dict).
#
#   scripts/fuzz.sh [--smoke] [--runs N] [SECONDS] [TARGET...]
#
# SECONDS: how long each target runs (default 600); --smoke: 30 seconds each,
# for CI; --runs N: each target stops after N executions (and SECONDS, when
# given, still bounds it). TARGETs: some of track_loader player_record profile
# backend_answer script (default: all). Targets run side by side, at most
# FUZZ_PARALLEL at once (default: half the cores, at most 5).
#
# The corpus grows in build-fuzz/corpus/TARGET from one run to the next;
# anything found lands in build-fuzz/findings/TARGET/ (crash-*, timeout-*,
# oom-*, leak-*): run the target on the file to see it again, e.g.
# build-fuzz/fuzz/fuzz_profile build-fuzz/findings/profile/crash-…
# Prints one line of figures per target; exit status 1 when any found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) seconds=30 ;;
    --runs) runs="$2"; shift ;;
    [0-9]*) seconds="$1" ;;
    *) targets+=("$1") ;;
  esac
  shift
done
all=(track_loader player_record profile backend_answer script)
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
if [ "$runs" -gt 0 ] && [ "$seconds" = 600 ]; then seconds=0; fi  # --runs alone: no time limit

parallel=${FUZZ_PARALLEL:-$(($(nproc) / 2))}
[ "$parallel" -lt 1 ] && parallel=1
[ "$parallel" -gt 5 ] && parallel=5

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DAPEX_FUZZ=ON -DAPEX_BUILD_TESTS=OFF \
    -DAPEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-6}" --target "${targets[@]/#/fuzz_}"

# Undefined behaviour and leaks are findings too; the fuzzer keeps the input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=10}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

max_len() { case "$1" in track_loader) echo 16384 ;; *) echo 4096 ;; esac; }

run_one() {
  local t=$1
  local corpus="$build/corpus/$t" findings="$build/findings/$t" logfile="$build/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -runs="$runs" -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 -dict="fuzz/dict/$t.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "fuzz/seeds/$t" </dev/null >"$logfile" 2>&1 || true
}

active=0
for t in "${targets[@]}"; do
  run_one "$t" &
  active=$((active + 1))
  if [ "$active" -ge "$parallel" ]; then
    wait -n || true
    active=$((active - 1))
  fi
done
wait

status=0
printf '%-15s %12s %9s %8s %8s %7s  %s\n' target executions exec/s cov corpus rss_mb result
for t in "${targets[@]}"; do
  logfile="$build/logs/$t.log"
  stat() { grep -m1 "^stat::$1:" "$logfile" | awk '{print $2}'; }
  execs=$(stat number_of_executed_units)
  rate=$(stat average_exec_per_sec)
  rss=$(stat peak_rss_mb)
  cov=$(grep -oE 'cov: [0-9]+' "$logfile" | tail -1 | awk '{print $2}')
  corp=$(find "$build/corpus/$t" -type f | wc -l)

  result=clean
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY:|fuzz check failed|libFuzzer: (deadly signal|timeout|out-of-memory)' "$logfile" ||
     [ -z "$execs" ]; then
    result="FOUND SOMETHING: see $logfile and $build/findings/$t/"
    status=1
  fi
  printf '%-15s %12s %9s %8s %8s %7s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "$corp" "${rss:-?}" "$result"
done
exit $status
