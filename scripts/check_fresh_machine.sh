#!/usr/bin/env bash
# Checks that the project builds and passes its tests on a fresh Debian
# bookworm with nothing installed by hand: makes a new root with mmdebstrap
# from this machine's apt sources, gives it this machine's certificate
# authorities, apt configuration snippets and npm settings (so that it reaches
# the same package registries), clones the committed project into it and
# there runs scripts/install_deps.sh, configures, builds everything and runs
# the test suite. Integration tests that need privileges the root lacks skip
# and say so. The root and its mounts are removed on every exit.
#
# Run as root, whenever install_deps.sh, a CMakeLists.txt or a dependency
# changes; it takes a long while. JOBS sets the build's parallelism (3).
set -euo pipefail

project="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-3}"
started=$SECONDS

if [ "$(id -u)" -ne 0 ]; then
  echo "check_fresh_machine.sh: run as root (mmdebstrap and chroot need it)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null 2>&1; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap
fi

work="$(mktemp -d /var/tmp/tarvintel-fresh.XXXXXX)"
target="$work/root"
mounts=()

# What the build or the tests left running inside the root (an adb server, a
# stand-in) would keep its mounts busy.
stop_processes_inside() {
  local link pid
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$target" ] || continue
    pid="${link#/proc/}"
    kill -KILL "${pid%/root}" 2>/dev/null
  done
}

cleanup() {
  local status=$?
  set +e
  stop_processes_inside
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}"
  done
  # Mounts the tests made themselves (ip netns mounts /run/netns), deepest first.
  findmnt -rn -o TARGET | grep "^$work/" | sort -r | while read -r left; do
    umount -R "$left" 2>/dev/null || umount -R -l "$left"
  done
  # Never delete through a mount that is still there.
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "check_fresh_machine.sh: mounts remain under $work; not removing it" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  echo "check_fresh_machine.sh: $([ "$status" -eq 0 ] && echo passed || echo "failed ($status)")" \
       "after $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_into() { # mount_into KIND SOURCE PATH-IN-ROOT
  mkdir -p "$target$3"
  case "$1" in
    bind) mount --rbind "$2" "$target$3" && mount --make-rslave "$target$3" ;;
    *) mount -t "$1" "$2" "$target$3" ;;
  esac
  mounts+=("$target$3")
}

# The host's active apt sources: deb822 files through standard input,
# one-line files copied in before mmdebstrap's first apt update.
deb822_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && { cat "$f"; echo; }
  done
}
setup_hooks=(
  --setup-hook='mkdir -p "$1/etc/apt/apt.conf.d" "$1/etc/apt/sources.list.d" "$1/etc/ssl/certs" "$1/usr/local/share/ca-certificates"'
  --setup-hook='cp -a /etc/apt/apt.conf.d/. "$1/etc/apt/apt.conf.d/"'
  --setup-hook='for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -s "$f" ] && cp "$f" "$1/etc/apt/sources.list.d/host-$(basename "$f")"; done; true'
  --setup-hook='cp /etc/ssl/certs/ca-certificates.crt "$1/etc/ssl/certs/"'
  --setup-hook='cp -a /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/"'
)

echo "== making a fresh bookworm root in $target"
deb822_sources | mmdebstrap --mode=root --variant=apt "${setup_hooks[@]}" bookworm "$target" -

[ -f "$HOME/.npmrc" ] && cp "$HOME/.npmrc" "$target/root/.npmrc"
cp /etc/resolv.conf "$target/etc/resolv.conf"
mount_into proc proc /proc
mount_into sysfs sysfs /sys
mount_into bind /dev /dev

echo "== cloning the committed project"
git clone --quiet --no-hardlinks "$project" "$target/src/tarvintel"

echo "== installing, building and testing inside the root ($jobs jobs)"
chroot "$target" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
  /bin/bash -euo pipefail -c "
    cd /src/tarvintel
    ./scripts/install_deps.sh
    cmake -S . -B build -G Ninja -DTARVINTEL_WERROR=ON
    cmake --build build -j $jobs
    cd build && ctest --output-on-failure -j $jobs --timeout 300
  "
