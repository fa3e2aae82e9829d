#!/usr/bin/env bash
# CPU of the program and its children over DURATION seconds (default 30),
# idle with one emulated device selected, on the devices page and then on
# the performance page, each beside the CPU of the private adb server in the
# same time. On X through a private Xvfb (DISPLAY given: that one), private
# data folder, private adb server port, Debian's adb called directly (ADB
# names another client, such as a logging wrapper; PAGES picks the pages).
set -euo pipefail
source "$(dirname "$0")/lib/first_frame.sh"
build="${1:-build}"
duration="${DURATION:-30}"
idle="$build/bench/bench_idle"
[ -x "$idle" ] || { echo "build $idle first (cmake --build $build --target bench_idle)"; exit 1; }
work="$(mktemp -d)"
emulator_pid=""
cleanup() {
  adb kill-server >/dev/null 2>&1 || true
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=xcb || start_xvfb "$work"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
export ANDROID_ADB_SERVER_PORT="$port" HOME="$work" APPDATA="$work" TMPDIR="$work"
export TARVINTEL_ADB="${ADB:-/usr/bin/adb}" TARVINTEL_SCRCPY="$work/no-scrcpy"
python3 "$(dirname "$0")/../tests/support/adb_emulator/adb_emulator.py" --root "$work/root" --port-file "$work/port" &
emulator_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
adb start-server >/dev/null 2>&1
adb connect "127.0.0.1:$(cat "$work/port")" >/dev/null
for _ in $(seq 100); do adb devices | grep -q "127.0.0.1:.*device$" && break; sleep 0.1; done
server_pid="$(ss -ltnpH "sport = :$port" | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1)"
server_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
hz="$(getconf CLK_TCK)"

for page in ${PAGES:-devices perf}; do
  "$idle" "$page" "$duration" > "$work/out" 2>/dev/null &
  idle_pid=$!
  for _ in $(seq 600); do grep -q '^measuring' "$work/out" && break; sleep 0.1; done
  before="$(server_ticks)"
  wait "$idle_pid"
  after="$(server_ticks)"
  program="$(tail -1 "$work/out")"
  sed -n 's/^program/  program/p' "$work/out"
  awk -v p="$program" -v t=$((after - before)) -v d="$duration" -v hz="$hz" -v page="$page" 'BEGIN {
    server = t / hz / d * 100;
    printf "idle %d s on the %s page, one device: program + children %.2f %% of one core, adb server %.2f %%", d, page, p, server;
    if (server > 0) printf " (ratio %.1f)", p / server;
    printf "; target <= 3 %%: %s\n", p <= 3 ? "meets target" : "below target";
  }'
done
