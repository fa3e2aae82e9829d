#!/usr/bin/env bash
# For developers: proves the suite passes on a busy machine. Builds build/ as
# test.sh does, then runs the whole suite RUNS times (default 10) while a
# busy loop keeps every core loaded, and BOUND_RUNS times (default RUNS)
# bound to cores 0 and 1 with both of them loaded, as on a small CI machine.
# Prints each run's time and failures, then every test that failed with how
# often. Exits 1 when any run had a failure.
#
#   RUNS=10 BOUND_RUNS=5 ./scripts/stress_tests.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/configure.sh"
runs="${RUNS:-10}"
bound_runs="${BOUND_RUNS:-$runs}"
cores="$(nproc)"
build="$root/build"
log_dir="$build/stress-runs"

"$root/scripts/install_deps.sh"
configure_once "$root" "$build" "${main_build_options[@]}"
cmake --build "$build" -j "$cores"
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

# run_suite NAME JOBS [taskset -c LIST]: one full ctest run; records which
# tests failed.
run_suite() {
  local name="$1" jobs="$2" started elapsed status=0 test
  shift 2
  started=$(date +%s)
  (cd "$build" && "$@" ctest -j "$jobs" --timeout 300 --output-on-failure) >"$log_dir/$name.log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - started))
  local failed=()
  if ((status != 0)) && [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
    # Parameterised names end in "  # GetParam() = …" (bytes): left out.
    while IFS=: read -r _ test; do failed+=("${test%%  # GetParam*}"); done <"$build/Testing/Temporary/LastTestsFailed.log"
  fi
  ((status != 0 && ${#failed[@]} == 0)) && failed=("(ctest itself: exit $status)")
  for test in "${failed[@]}"; do
    failed_count[$test]=$((${failed_count[$test]:-0} + 1))
  done
  total_failures=$((total_failures + ${#failed[@]}))
  printf '%-10s %4d s  %d failed%s\n' "$name" "$elapsed" "${#failed[@]}" \
    "$( ((${#failed[@]})) && printf ': %s' "${failed[*]}")"
}

started_all=$(date +%s)
start_load $(seq 0 $((cores - 1)))
for ((i = 1; i <= runs; i++)); do run_suite "loaded-$i" "$cores"; done
stop_load

start_load 0 1
for ((i = 1; i <= bound_runs; i++)); do run_suite "bound-$i" 2 taskset -c 0,1; done
stop_load

echo "== $runs runs on $cores loaded cores, $bound_runs bound to two loaded cores," \
  "$(($(date +%s) - started_all)) s, $total_failures failures (logs in $log_dir)"
for test in "${!failed_count[@]}"; do
  printf '%4d× %s\n' "${failed_count[$test]}" "$test"
done | sort -rn
((total_failures == 0))
