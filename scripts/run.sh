#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install_deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DTARVINTEL_BUILD_BENCH=OFF
cmake --build "$root/build" --target tarvintel
exec "$root/build/app/tarvintel"
