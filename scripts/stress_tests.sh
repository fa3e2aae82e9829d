#!/usr/bin/env bash
# For developers: proves the suite passes on a busy machine. Builds build/ as
# test.sh does, then runs the whole suite RUNS times (default 10) while a
# busy loop keeps every core loaded, and BOUND_RUNS times (default RUNS)
# bound to cores 0 and 1 with both of them loaded, as on a small CI machine.
# Each run is followed by test.sh's sanitizer stage (the core tests under
# AddressSanitizer and UBSan, built in build-asan/) under the same load;
# SANITIZER=0 leaves it out. Prints each run's time and failures, then every
# test that failed with how often. Exits 1 when any run had a failure.
#
#   RUNS=10 BOUND_RUNS=5 ./scripts/stress_tests.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/configure.sh"
runs="${RUNS:-10}"
bound_runs="${BOUND_RUNS:-$runs}"
cores="$(nproc)"
sanitizer="${SANITIZER:-1}"
build="$root/build"
asan_build="$root/build-asan"
log_dir="$build/stress-runs"

"$root/scripts/install_deps.sh"
configure_once "$root" "$build" "${main_build_options[@]}"
cmake --build "$build" -j "$cores"
if [ "$sanitizer" = 1 ]; then
  configure_once "$root" "$asan_build" "${sanitizer_build_options[@]}"
  cmake --build "$asan_build" -j "$cores" --target core_tests
fi
rm -rf "$log_dir"
mkdir -p "$log_dir"

load_pids=()
stop_load() {
  ((${#load_pids[@]})) && kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}
trap stop_load EXIT

# start_load CPU...: one busy loop on each CPU named.
start_load() {
  local cpu
  for cpu in "$@"; do
    taskset -c "$cpu" bash -c 'while :; do :; done' &
    load_pids+=("$!")
  done
}

declare -A failed_count=()
total_failures=0

# run_suite NAME BUILD JOBS [-L LABEL] [-- PREFIX...]: one ctest run in
# BUILD (only LABEL's tests when given), its command preceded by PREFIX
# (taskset, env); records which tests failed.
run_suite() {
  local name="$1" dir="$2" jobs="$3" started elapsed status=0 test
  shift 3
  local select=()
  [ "${1:-}" = -L ] && { select=(-L "$2"); shift 2; }
  [ "${1:-}" = -- ] && shift
  started=$(date +%s)
  (cd "$dir" && "$@" ctest -j "$jobs" --timeout 300 --output-on-failure "${select[@]}") >"$log_dir/$name.log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - started))
  local failed=()
  if ((status != 0)) && [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
    # Parameterised names end in "  # GetParam() = …" (bytes): left out.
    while IFS=: read -r _ test; do failed+=("${test%%  # GetParam*}"); done <"$dir/Testing/Temporary/LastTestsFailed.log"
  fi
  ((status != 0 && ${#failed[@]} == 0)) && failed=("(ctest itself: exit $status)")
  [ "$dir" = "$asan_build" ] && failed=("${failed[@]/#/sanitizer: }")
  for test in "${failed[@]}"; do
    failed_count[$test]=$((${failed_count[$test]:-0} + 1))
  done
  total_failures=$((total_failures + ${#failed[@]}))
  printf '%-16s %4d s  %d failed%s\n' "$name" "$elapsed" "${#failed[@]}" \
    "$( ((${#failed[@]})) && printf ': %s' "${failed[*]}")"
}

# run_both NAME JOBS [PREFIX...]: the whole suite, then the sanitizer stage.
run_both() {
  local name="$1" jobs="$2"
  shift 2
  run_suite "$name" "$build" "$jobs" -- "$@"
  [ "$sanitizer" = 1 ] && run_suite "$name-sanitizer" "$asan_build" "$jobs" -L core -- "$@" env "${sanitizer_env[@]}"
  return 0
}

started_all=$(date +%s)
start_load $(seq 0 $((cores - 1)))
for ((i = 1; i <= runs; i++)); do run_both "loaded-$i" "$cores"; done
stop_load

start_load 0 1
for ((i = 1; i <= bound_runs; i++)); do run_both "bound-$i" 2 taskset -c 0,1; done
stop_load

echo "== $runs runs on $cores loaded cores, $bound_runs bound to two loaded cores$([ "$sanitizer" = 1 ] && echo ", each with the sanitizer stage")," \
  "$(($(date +%s) - started_all)) s, $total_failures failures (logs in $log_dir)"
for test in "${!failed_count[@]}"; do
  printf '%4d× %s\n' "${failed_count[$test]}" "$test"
done | sort -rn
((total_failures == 0))
