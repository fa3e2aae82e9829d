#!/usr/bin/env bash
# Runs bench_device_list on X through a private Xvfb (DISPLAY given: that one);
# arguments after the build folder name the device counts (default 10 100 500 2000).
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
bench="$build/bench/bench_device_list"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_device_list)"; exit 1; }
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=xcb || start_xvfb "$work"
"$bench" "${@:2}"
