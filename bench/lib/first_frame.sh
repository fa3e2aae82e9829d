# Sourced by the start-up and idle benchmarks.

# start_xvfb WORK: starts a private Xvfb on a display number it picks itself
# and points DISPLAY and Qt at it. stop_xvfb ends it.
xvfb_pid=""
start_xvfb() {
  local work="$1"
  command -v Xvfb >/dev/null || {
    echo "Xvfb is missing: this benchmark runs the window on a private X server; install the Debian package xvfb (apt-get install xvfb)" >&2
    return 1
  }
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# first_frame_ms SHIM PROGRAM [ARGUMENT...]: runs PROGRAM with the
# first-frame shim preloaded (it prints the wall-clock time of the first
# whole-window image sent to X and ends the program) and prints the
# milliseconds from just before the launch to that frame.
# A launch that ends without a frame (rare on a loaded machine) is tried
# again, at most twice.
first_frame_ms() {
  local shim="$1" start frame try
  shift
  for try in 1 2 3; do
    start="$EPOCHREALTIME"
    frame="$(LD_PRELOAD="$shim" "$@" 2>/dev/null | tail -1)"
    [ -n "$frame" ] && break
    echo "no frame from $* (launch $try)" >&2
  done
  [ -n "$frame" ] || return 1
  awk -v start="$start" -v frame="$frame" 'BEGIN { printf "%.1f\n", frame - start * 1000 }'
}

# use_stand_ins BUILD WORK: WORK as data folder, home and temporary folder,
# and BUILD's stand-in adb and scrcpy (an empty device list), so that no adb
# server starts and nothing outside WORK is touched.
use_stand_ins() {
  local build="$1" work="$2"
  local fake_adb="$build/tests/support/fake_adb" fake_scrcpy="$build/tests/support/fake_scrcpy"
  local bin
  for bin in "$fake_adb" "$fake_scrcpy"; do
    [ -x "$bin" ] || { echo "build $bin first (cmake --build $build --target $(basename "$bin"))"; return 1; }
  done
  printf '%s\n' '{"rules": [{"args": ["devices", "-l"], "answer": {"stdout": "List of devices attached\n\n"}}],' \
    ' "default": {"stdout": ""}}' > "$work/adb.json"
  printf '%s\n' '{"version": {"stdout": "scrcpy 3.1\n"}}' > "$work/scrcpy.json"
  export APPDATA="$work" HOME="$work" TMPDIR="$work"
  export TARVINTEL_ADB="$fake_adb" FAKE_ADB_SCENARIO="$work/adb.json"
  export TARVINTEL_SCRCPY="$fake_scrcpy" FAKE_SCRCPY_SCENARIO="$work/scrcpy.json"
}
