#!/usr/bin/env bash
# CPU of the program and its children over DURATION seconds (default 60),
# idle on the devices page with one emulated device selected, beside the CPU
# of the private adb server in the same time. Offscreen, private data folder,
# private adb server port.
set -euo pipefail
build="${1:-build}"
duration="${DURATION:-60}"
app="$build/app/tarvintel"
[ -x "$app" ] || { echo "build $app first (cmake --build $build --target tarvintel)"; exit 1; }
work="$(mktemp -d)"
emulator_pid=""
cleanup() {
  adb kill-server >/dev/null 2>&1 || true
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
export ANDROID_ADB_SERVER_PORT="$port" HOME="$work" APPDATA="$work" TMPDIR="$work" QT_QPA_PLATFORM=offscreen
export TARVINTEL_ADB=/usr/bin/adb
python3 "$(dirname "$0")/../tests/support/adb_emulator/adb_emulator.py" --root "$work/root" --port-file "$work/port" &
emulator_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
adb start-server >/dev/null 2>&1
adb connect "127.0.0.1:$(cat "$work/port")" >/dev/null
for _ in $(seq 100); do adb devices | grep -q "127.0.0.1:.*device$" && break; sleep 0.1; done
server_pid="$(ss -ltnpH "sport = :$port" | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1)"
server_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
before="$(server_ticks)"
/usr/bin/time -f "%U %S" -o "$work/time" timeout -s TERM "$duration" "$app" >/dev/null 2>&1 || true
after="$(server_ticks)"
hz="$(getconf CLK_TCK)"
read -r user system < <(tail -1 "$work/time")
awk -v u="$user" -v s="$system" -v d="$duration" -v t=$((after - before)) -v hz="$hz" 'BEGIN {
  program = (u + s) / d * 100; server = t / hz / d * 100;
  printf "idle %d s, one device: program + children %.2f %% of one core, adb server %.2f %%", d, program, server;
  if (server > 0) printf " (ratio %.1f)", program / server;
  printf "\ntarget <= 10 %% of one core: %s\n", program <= 10 ? "meets target" : "below target";
}'
