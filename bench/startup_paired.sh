#!/usr/bin/env bash
# Launch to the first full frame of the program (its own main, on X through a
# private Xvfb) beside a QMainWindow showing a QLabel of Chinese text in the
# program's font, both timed by the same preloaded shim. PAIRS pairs (default
# 7, at least 7); the order inside a pair alternates so that neither side
# always runs on a warmer cache. Prints each pair's ratio and the median of
# the paired ratios against the target of at most 1.3x; an empty QMainWindow
# runs beside each pair for comparison. One untimed launch of each comes
# first. The program runs with a private data folder and the stand-in adb
# and scrcpy.
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
pairs="${PAIRS:-7}"
[ "$pairs" -ge 7 ] || { echo "PAIRS must be at least 7"; exit 1; }
program="$build/app/tarvintel"
reference="$build/bench/bench_startup_reference"
shim="$build/bench/libbench_first_frame_shim.so"
for bin in "$program" "$reference" "$shim"; do
  [ -e "$bin" ] || { echo "build $bin first (cmake --build $build)"; exit 1; }
done
shim="$(realpath "$shim")"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work"
use_stand_ins "$build" "$work"

first_frame_ms "$shim" "$program" >/dev/null
first_frame_ms "$shim" "$reference" >/dev/null

ratios=()
empties=()
for i in $(seq "$pairs"); do
  if [ $((i % 2)) -eq 1 ]; then
    p="$(first_frame_ms "$shim" "$program")"; r="$(first_frame_ms "$shim" "$reference")"
  else
    r="$(first_frame_ms "$shim" "$reference")"; p="$(first_frame_ms "$shim" "$program")"
  fi
  e="$(first_frame_ms "$shim" "$reference" empty)"
  ratio="$(awk -v p="$p" -v r="$r" 'BEGIN { printf "%.2f", p / r }')"
  ratios+=("$ratio")
  empties+=("$e")
  printf 'pair %d: program %.1f ms, Chinese-label window %.1f ms, ratio %s (empty window %.1f ms)\n' "$i" "$p" "$r" "$ratio" "$e"
done
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_ratio="$(printf '%s\n' "${ratios[@]}" | median)"
printf 'empty window: median %s ms\n' "$(printf '%s\n' "${empties[@]}" | median)"
awk -v m="$median_ratio" -v n="$pairs" 'BEGIN {
  printf "start-up to first full frame vs the Chinese-label window: median paired ratio %.2f over %d pairs (target <= 1.3x): %s\n",
    m, n, m <= 1.3 ? "meets target" : "below target";
}'
