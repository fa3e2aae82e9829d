#!/usr/bin/env bash
# Runs bench_long_lists on X through a private Xvfb (DISPLAY given: that one).
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
bench="$build/bench/bench_long_lists"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_long_lists)"; exit 1; }
work="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=xcb || start_xvfb "$work"
"$bench"
