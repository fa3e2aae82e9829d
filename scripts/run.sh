#!/usr/bin/env bash
# Installs what is missing, builds the program (incrementally) and starts it.
# When nothing changed it needs no network and starts at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/configure.sh"
"$root/scripts/install_deps.sh"
configure_once "$root" "$root/build" "${main_build_options[@]}"
cmake --build "$root/build" --target tarvintel
exec "$root/build/app/tarvintel"
