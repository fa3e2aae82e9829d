# Sourced by the start-up benchmarks. first_frame_ms BINARY: launches BINARY
# (which prints the wall-clock time of its first frame in milliseconds) and
# prints the milliseconds from just before the launch to that frame.
first_frame_ms() {
  local start frame
  start="$EPOCHREALTIME"
  frame="$("$1" 2>/dev/null | tail -1)"
  awk -v start="$start" -v frame="$frame" 'BEGIN { printf "%.1f\n", frame - start * 1000 }'
}
