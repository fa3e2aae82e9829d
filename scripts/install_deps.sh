#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (only
# what is missing), then the npm packages of tools/completion and tools/icons (only when they
# are missing or older than the lock file). Runs as root; elsewhere through
# sudo. Packages are installed without recommendations, so every package relied
# on is named here, also those Debian pulls in only as a recommendation.
set -euo pipefail

packages=(
  # Build tools; git's recommended ca-certificates lets git and npm reach
  # their https registries.
  build-essential cmake ninja-build pkg-config git ca-certificates python3
  # Qt. libqt6opengl6-dev is only recommended by qt6-base-dev, yet the Charts
  # module's CMake package cannot be found without it.
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6svg6 libgl-dev libqt6opengl6-dev
  # Qt's own texts (file pickers, standard menus) in Chinese.
  qt6-translations-l10n
  # Libraries of the core.
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev libmdnsd-dev libicu-dev
  # Tests, benchmarks, sanitizer and fuzzer builds, the device agent's tests;
  # a private X server for the tests that take the program's display away.
  libgtest-dev libgmock-dev libbenchmark-dev xvfb
  clang libclang-rt-14-dev
  # scripts/check_format.sh.
  clang-format
  junit4
  # The program's tools. adb only recommends android-sdk-platform-tools-common,
  # whose udev rules give a normal user access to USB devices.
  adb android-sdk-platform-tools-common mdnsd iproute2 fonts-noto-cjk
)

# Tools that some machines bring from elsewhere: install Debian's package
# only when the command is missing.
declare -A command_packages=([javac]=default-jdk-headless [node]=nodejs [npm]=npm)
for cmd in "${!command_packages[@]}"; do
  command -v "$cmd" >/dev/null 2>&1 || packages+=("${command_packages[$cmd]}")
done

declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Two tools generate data at build time from npm packages (the command
# completion library and the line icons). npm ci needs the registry, so it
# runs only when node_modules is missing or older than the lock file (npm ci
# rewrites node_modules as a whole).
npm_ci_when_stale() {
  local folder
  folder="$(cd "$(dirname "$0")/../tools/$1" && pwd)"
  if [ ! -d "$folder/node_modules" ] ||
     [ "$folder/package-lock.json" -nt "$folder/node_modules" ]; then
    (cd "$folder" && npm ci --ignore-scripts --no-audit --no-fund)
    touch "$folder/node_modules"
  fi
}
npm_ci_when_stale completion
npm_ci_when_stale icons
