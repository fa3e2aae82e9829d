#!/usr/bin/env bash
# Installs what is missing, checks the code's layout, builds everything and
# runs every test: the full suite, then the core tests again under
# AddressSanitizer and UBSan. JOBS sets the parallelism (all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/configure.sh"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/install_deps.sh"
"$root/scripts/check_format.sh"

configure_once "$root" "$root/build" "${main_build_options[@]}"
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

configure_once "$root" "$root/build-asan" "${sanitizer_build_options[@]}"
cmake --build "$root/build-asan" -j "$jobs" --target core_tests
(cd "$root/build-asan" && env "${sanitizer_env[@]}" ctest --output-on-failure -j "$jobs" --timeout 300 -L core)
"$root/scripts/fuzz.sh" 10
