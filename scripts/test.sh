#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full
# suite, then the core tests again under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install_deps.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DTARVINTEL_WERROR=ON
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTARVINTEL_SANITIZE=ON -DTARVINTEL_WERROR=ON -DTARVINTEL_BUILD_UI=OFF -DTARVINTEL_BUILD_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 300 -L core)
"$root/scripts/fuzz.sh" 10
