#!/usr/bin/env bash
# Start-up to the first full frame of the program (its own main, on X through
# a private Xvfb) beside a QMainWindow showing a QLabel of Chinese text in the
# program's font. Both are timed the same way, with no shell in the span: a
# small launcher notes the time right before its exec of the program, and a
# preloaded shim takes the time (and the process's CPU time) at the first
# whole-window image the program sends to X. PAIRS pairs (default 9, at
# least 9); the order inside a pair alternates so that neither side always
# runs on a warmer cache. Prints each pair's wall and CPU ratios, and the
# medians of the paired wall ratios and of the paired CPU ratios, each with
# its verdict against the target of at most 1.25x. For comparison, beside
# each pair: an empty QMainWindow, and a window of plain labels showing the
# very texts of the program's first frame in their sizes (collected once, at
# the start, by a preloaded shim), which tells what of the program's cost is
# its text; the median of the program's paired CPU ratios to it is printed.
# One untimed launch of each comes first. The program runs with a private
# data folder and the stand-in adb and scrcpy. A pair with a launch that gave
# no frame (after its retries) is left out and tried anew; when PAIRS good
# pairs cannot be had, no figure is printed and the script exits 1.
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
pairs="${PAIRS:-9}"
[ "$pairs" -ge 9 ] || { echo "PAIRS must be at least 9"; exit 1; }
program="$build/app/tarvintel"
reference="$build/bench/bench_startup_reference"
launcher="$build/bench/bench_first_frame_launcher"
shim="$build/bench/libbench_first_frame_shim.so"
texts_shim="$build/bench/libbench_first_frame_texts_shim.so"
for bin in "$program" "$reference" "$launcher" "$shim" "$texts_shim"; do
  [ -e "$bin" ] || { echo "build $bin first (cmake --build $build)"; exit 1; }
done
program="$(realpath "$program")" reference="$(realpath "$reference")"
launcher="$(realpath "$launcher")" shim="$(realpath "$shim")" texts_shim="$(realpath "$texts_shim")"
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work"
use_stand_ins "$build" "$work"
first_frame_errors="$work/launch-errors"
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average at the start: $(load)"

texts="$work/first-frame-texts.tsv"
BENCH_TEXTS_OUT="$texts" LD_PRELOAD="$texts_shim" timeout 60 "$program" >/dev/null 2>&1 || true
[ -s "$texts" ] || { echo "the first frame's texts could not be collected"; exit 1; }
echo "the first frame shows $(wc -l <"$texts") texts, $(cut -f3 "$texts" | tr -d '\n' | wc -m) characters, in $(cut -f1,2 "$texts" | sort -u | wc -l) font sizes"

first_frame "$launcher" "$shim" "$program" >/dev/null || true
first_frame "$launcher" "$shim" "$reference" >/dev/null || true
first_frame "$launcher" "$shim" "$reference" texts "$texts" >/dev/null || true

# One pair: sets p and r ("WALL CPU" each), e (the empty window's) and t
# (the texts window's).
pair() {
  local first="$1"
  if [ "$first" = program ]; then
    p="$(first_frame "$launcher" "$shim" "$program")" && r="$(first_frame "$launcher" "$shim" "$reference")"
  else
    r="$(first_frame "$launcher" "$shim" "$reference")" && p="$(first_frame "$launcher" "$shim" "$program")"
  fi || return 1
  e="$(first_frame "$launcher" "$shim" "$reference" empty)" || return 1
  t="$(first_frame "$launcher" "$shim" "$reference" texts "$texts")" || return 1
}

wall_ratios=()
cpu_ratios=()
empties=()
text_cpu_ratios=()
text_cpus=()
attempt=0
while [ "${#wall_ratios[@]}" -lt "$pairs" ] && [ "$attempt" -lt $((2 * pairs)) ]; do
  attempt=$((attempt + 1))
  first=program
  [ $((attempt % 2)) -eq 0 ] && first=reference
  if ! pair "$first"; then
    echo "pair $attempt: a launch gave no frame; left out"
    continue
  fi
  read -r pw pc <<<"$p"
  read -r rw rc <<<"$r"
  read -r ew _ <<<"$e"
  read -r _ tc <<<"$t"
  wall_ratios+=("$(awk -v a="$pw" -v b="$rw" 'BEGIN { printf "%.3f", a / b }')")
  cpu_ratios+=("$(awk -v a="$pc" -v b="$rc" 'BEGIN { printf "%.3f", a / b }')")
  empties+=("$ew")
  text_cpus+=("$tc")
  text_cpu_ratios+=("$(awk -v a="$pc" -v b="$tc" 'BEGIN { printf "%.3f", a / b }')")
  printf 'pair %d (%s first): program %.1f ms (CPU %.1f ms), Chinese-label window %.1f ms (CPU %.1f ms), ratio %.2f (CPU %.2f); empty window %.1f ms; texts window CPU %.1f ms\n' \
    "$attempt" "$first" "$pw" "$pc" "$rw" "$rc" "${wall_ratios[-1]}" "${cpu_ratios[-1]}" "$ew" "$tc"
done
echo "load average at the end: $(load)"
if [ "${#wall_ratios[@]}" -lt "$pairs" ]; then
  echo "no figure: only ${#wall_ratios[@]} of $attempt pairs had a frame from every launch (wanted $pairs)"
  exit 1
fi
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_wall="$(printf '%s\n' "${wall_ratios[@]}" | median)"
median_cpu="$(printf '%s\n' "${cpu_ratios[@]}" | median)"
printf 'empty window: median %s ms\n' "$(printf '%s\n' "${empties[@]}" | median)"
printf "window of the first frame's texts as plain labels: CPU median %s ms; the program's CPU is %s times it (median of the paired ratios, for comparison)\n" \
  "$(printf '%s\n' "${text_cpus[@]}" | median)" "$(printf '%s\n' "${text_cpu_ratios[@]}" | median)"
verdict() { awk -v r="$1" 'BEGIN { print (r <= 1.25 ? "meets target" : "below target") }'; }
printf 'exec to first full frame vs the Chinese-label window, median of %d paired ratios (target <= 1.25x):\n' "$pairs"
printf '  wall %s: %s\n' "$median_wall" "$(verdict "$median_wall")"
printf '  CPU  %s: %s\n' "$median_cpu" "$(verdict "$median_cpu")"
