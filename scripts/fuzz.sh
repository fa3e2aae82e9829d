#!/usr/bin/env bash
# Builds the libFuzzer targets of the device-output and network-answer
# readers with clang in build-fuzz and runs each for the given number of
# seconds (default 10), seeded with the captured device outputs and answers. Any crash, sanitizer report or
# hang fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/configure.sh"
seconds="${1:-10}"
build="$root/build-fuzz"
jobs="$(nproc)"
((jobs > 4)) && jobs=4

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimized_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimized_flags" \
  -DTARVINTEL_FUZZ=ON -DTARVINTEL_SANITIZE=ON -DTARVINTEL_WERROR=ON \
  -DTARVINTEL_BUILD_UI=OFF -DTARVINTEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target tarvintel_fuzzers

fixtures="$root/tests/fixtures/device"
declare -A seeds=(
  [ls]="ls_*.txt" [ps]="ps_*.txt" [meminfo]="meminfo_*.txt" [proc_stat]="proc_stat.txt"
  [battery]="dumpsys_battery.txt" [getprop]="getprop_*.txt" [df]="df_*.txt" [cpuinfo]="cpuinfo_*.txt"
  [package_list]="pm_list_packages_f.txt" [dumpsys_package]="dumpsys_package_*.txt"
  [runtime_permissions]="dumpsys_package_*.txt"
  [lan_devices]="../answers/lan_devices_*.json" [update]="../answers/update_*.json"
)

run_dir="$build/fuzz-runs"
mkdir -p "$run_dir"
for reader in ls ps meminfo proc_stat battery getprop df cpuinfo package_list dumpsys_package runtime_permissions \
  lan_devices update; do
  corpus="$run_dir/corpus-$reader"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086
  cp $fixtures/${seeds[$reader]} "$corpus/"
  echo "fuzzing $reader for ${seconds}s"
  log="$run_dir/fuzz-$reader.log"
  if ! (cd "$run_dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 "$corpus") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing $reader found a problem (full output: $log)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
echo "fuzzing finished without findings"
