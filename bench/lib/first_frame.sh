# Sourced by the start-up benchmarks. first_frame_ms BINARY: launches BINARY
# (which prints the wall-clock time of its first frame in milliseconds) and
# prints the milliseconds from just before the launch to that frame.
first_frame_ms() {
  local start frame
  start="$EPOCHREALTIME"
  frame="$("$1" 2>/dev/null | tail -1)"
  awk -v start="$start" -v frame="$frame" 'BEGIN { printf "%.1f\n", frame - start * 1000 }'
}

# use_stand_ins BUILD WORK: offscreen, WORK as data folder, home and temporary
# folder, and BUILD's stand-in adb and scrcpy (an empty device list), so that
# no adb server starts and nothing outside WORK is touched.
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
  export QT_QPA_PLATFORM=offscreen APPDATA="$work" HOME="$work" TMPDIR="$work"
  export TARVINTEL_ADB="$fake_adb" FAKE_ADB_SCENARIO="$work/adb.json"
  export TARVINTEL_SCRCPY="$fake_scrcpy" FAKE_SCRCPY_SCENARIO="$work/scrcpy.json"
}
