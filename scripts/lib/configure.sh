# Sourced by run.sh, test.sh and stress_tests.sh. Both use build/ with the same options, so
# neither reconfigures what the other built.
main_build_options=(-DTARVINTEL_WERROR=ON -DTARVINTEL_BUILD_BENCH=ON)

# The scripts' builds carry line tables only (-g1): all that backtraces and
# sanitizer reports use, while full debug information makes each compile
# about 40% slower.
optimized_flags="-O2 -g1 -DNDEBUG"
main_build_options+=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimized_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimized_flags")
debug_flags="-g1"

# The sanitizer stage (test.sh, stress_tests.sh): the core tests alone, in
# build-asan/, under AddressSanitizer and UBSan, run with sanitizer_env.
sanitizer_build_options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=$debug_flags"
  "-DCMAKE_CXX_FLAGS_DEBUG=$debug_flags" -DTARVINTEL_SANITIZE=ON -DTARVINTEL_WERROR=ON
  -DTARVINTEL_BUILD_UI=OFF -DTARVINTEL_BUILD_BENCH=OFF)
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)

# Where the machine has a compiler cache, a build in a fresh clone (CI's)
# reuses what earlier builds compiled: paths count relative to the caller's
# project root ($root), so the clone's folder does not matter.
if command -v ccache >/dev/null 2>&1; then
  main_build_options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=true
fi

# configure_once SOURCE BUILD [-DNAME=VALUE...]: runs CMake only when BUILD is
# not yet configured with these options. Later changes to a CMakeLists.txt
# need no call here: the Ninja build re-runs CMake itself.
configure_once() {
  local source="$1" build="$2"
  shift 2
  configured_with "$build" "$@" || cmake -S "$source" -B "$build" -G Ninja "$@"
}

configured_with() {
  local build="$1" option name value
  shift
  [ -f "$build/build.ninja" ] && [ -f "$build/CMakeCache.txt" ] || return 1
  for option in "$@"; do
    option="${option#-D}"
    name="${option%%=*}"
    value="${option#*=}"
    grep -qE "^${name}(:[A-Z]+)?=${value}\$" "$build/CMakeCache.txt" || return 1
  done
}
