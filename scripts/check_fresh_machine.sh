#!/usr/bin/env bash
# Checks that the project builds and passes its tests on a fresh Debian
# bookworm with nothing installed by hand: makes a new root with mmdebstrap
# from this machine's apt sources, gives it this machine's certificate
# authorities, apt configuration snippets and npm settings (so that it reaches
# the same package registries), clones the committed project into it and
# there runs exactly what CI runs (.ci/run: installs the dependencies, builds
# everything, runs the full suite, the sanitizer pass and the fuzzers).
# Integration tests that need privileges the root lacks skip and say so. The
# root and its mounts are removed on every exit.
#
# Run as root, whenever install_deps.sh, a CMakeLists.txt or a dependency
# changes; it takes a long while. The time .ci/run took is printed: nothing is
# cached in the root, so it is the time of a cold CI run.
#   CPUS  CPU list .ci/run is bound to (taskset -c), e.g. 0,1 for a 2-core CI
#         machine; unset: no binding
#   JOBS  parallelism of .ci/run (the number of CPUs in CPUS; 3 without CPUS)
set -euo pipefail

project="$(cd "$(dirname "$0")/.." && pwd)"
cpus="${CPUS:-}"
bind_cpus=()
[ -n "$cpus" ] && bind_cpus=(taskset -c "$cpus")
jobs="${JOBS:-$(if [ -n "$cpus" ]; then taskset -c "$cpus" nproc; else echo 3; fi)}"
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

mounts_left() { findmnt -rn -o TARGET | grep "^$work/"; }

cleanup() {
  local status=$?
  set +e
  stop_processes_inside
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}"
  done
  # Mounts the tests made themselves (ip netns mounts /run/netns), deepest
  # first. A mount hidden under another one shows only once that is gone,
  # hence more than one round.
  for round in 1 2 3 4 5; do
    mounts_left >/dev/null || break
    mounts_left | sort -r | while read -r left; do
      umount -R "$left" 2>/dev/null || umount -R -l "$left" 2>/dev/null
    done
  done
  # Never delete through a mount that is still there.
  if mounts_left >/dev/null; then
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
# The root's own folder becomes a mount point: inside a chroot whose / is
# none, `ip netns exec` cannot make / a slave mount and fails.
mount_into bind "$target" /
mount_into proc proc /proc
mount_into sysfs sysfs /sys
mount_into bind /dev /dev

echo "== cloning the committed project"
git clone --quiet --no-hardlinks "$project" "$target/src/tarvintel"

echo "== running .ci/run inside the root ($jobs jobs${cpus:+, CPUs $cpus})"
ci_started=$SECONDS
ci_status=0
"${bind_cpus[@]}" chroot "$target" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt JOBS="$jobs" \
  /bin/bash -c "cd /src/tarvintel && ./.ci/run" || ci_status=$?
ci_seconds=$((SECONDS - ci_started))
echo "== .ci/run $([ "$ci_status" -eq 0 ] && echo passed || echo "failed ($ci_status)") after" \
     "$((ci_seconds / 60)) min $((ci_seconds % 60)) s ($jobs jobs${cpus:+, CPUs $cpus})"
exit "$ci_status"
