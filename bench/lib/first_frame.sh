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

# first_frame LAUNCHER SHIM PROGRAM [ARGUMENT...]: starts PROGRAM through
# the launcher, which preloads the first-frame shim and notes the time right
# before its exec; the shim prints, at the first whole-window image sent to
# X, the milliseconds since that exec and the process's CPU milliseconds, and
# ends the program. Nothing of this shell lies in the timed span. Prints
# "WALL CPU". A launch that ends without a frame (a loaded machine can make
# Qt give up) is tried again, at most twice, its exit status and the end of
# its standard error on this function's standard error; returns 1 when no
# launch gave a frame (callers under set -e test it with if or ||).
first_frame() {
  local launcher="$1" shim="$2" try status output
  shift 2
  for try in 1 2 3; do
    status=0
    output="$("$launcher" "$shim" "$@" 2>"$first_frame_errors")" || status=$?
    output="${output##*$'\n'}"
    if [ "$status" -eq 0 ] && [[ "$output" =~ ^[0-9.]+\ [0-9.]+$ ]]; then
      echo "$output"
      return 0
    fi
    echo "no frame from $* (launch $try, exit status $status): $(tail -2 "$first_frame_errors" | tr '\n' ' ')" >&2
  done
  return 1
}
first_frame_errors="/dev/null"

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
