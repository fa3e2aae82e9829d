#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only what is
# missing). Runs as root; elsewhere through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6svg6 libgl-dev
  libqt6opengl6-dev
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev libmdnsd-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  junit4
  adb mdnsd iproute2 fonts-noto-cjk
)

# Tools that some machines bring from elsewhere: install Debian's package
# only when the command is missing.
declare -A command_packages=([javac]=default-jdk-headless [node]=nodejs [npm]=npm)
for cmd in "${!command_packages[@]}"; do
  command -v "$cmd" >/dev/null 2>&1 || packages+=("${command_packages[$cmd]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The command-completion library is generated at build time from an npm package.
(cd "$(dirname "$0")/../tools/completion" && npm ci --ignore-scripts --no-audit --no-fund)
