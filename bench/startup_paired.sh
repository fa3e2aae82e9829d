#!/usr/bin/env bash
# Launch to first frame of the program's window beside an empty QMainWindow
# started the same way (offscreen, one private data folder, a stand-in adb and
# scrcpy so no adb server starts). PAIRS pairs (default 7, at least 7); the
# order inside a pair alternates so neither side always runs on a warmer
# cache. Prints each pair's ratio and the median of the paired ratios against
# the target of at most 2x. One untimed launch of each comes first.
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
pairs="${PAIRS:-7}"
[ "$pairs" -ge 7 ] || { echo "PAIRS must be at least 7"; exit 1; }
program="$build/bench/bench_startup_frame"
minimal="$build/bench/bench_startup_minimal"
for bin in "$program" "$minimal"; do
  [ -x "$bin" ] || { echo "build $bin first (cmake --build $build --target $(basename "$bin"))"; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
use_stand_ins "$build" "$work"

first_frame_ms "$program" >/dev/null
first_frame_ms "$minimal" >/dev/null

ratios=()
for i in $(seq "$pairs"); do
  if [ $((i % 2)) -eq 1 ]; then
    p="$(first_frame_ms "$program")"; m="$(first_frame_ms "$minimal")"
  else
    m="$(first_frame_ms "$minimal")"; p="$(first_frame_ms "$program")"
  fi
  ratio="$(awk -v p="$p" -v m="$m" 'BEGIN { printf "%.2f", p / m }')"
  ratios+=("$ratio")
  printf 'pair %d: program %.1f ms, minimal window %.1f ms, ratio %s\n' "$i" "$p" "$m" "$ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END {
  median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
  printf "start-up to first frame vs a minimal Qt window: median paired ratio %.2f over %d pairs (target <= 2x): %s\n",
    median, NR, median <= 2 ? "meets target" : "below target";
}'
