#!/usr/bin/env bash
# Median time from launch to the main window's first frame, offscreen,
# over RUNS launches (default 15), with a private data folder and the
# stand-in adb and scrcpy.
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
runs="${RUNS:-15}"
bin="$build/bench/bench_startup_frame"
[ -x "$bin" ] || { echo "build $bin first (cmake --build $build --target bench_startup_frame)"; exit 1; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
use_stand_ins "$build" "$home"
times=()
for _ in $(seq "$runs"); do
  times+=("$(first_frame_ms "$bin")")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "startup to first frame: median %.1f ms over %d runs (target < 500 ms)\n", a[int((NR + 1) / 2)], NR }'
