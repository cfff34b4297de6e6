#!/usr/bin/env bash
# Checks by hand that the README's commands work on a minimal Debian 12: builds
# a minbase root with only the packages a developer is told to have, clones
# this repository's committed HEAD into it, and runs .ci/run (./test.sh) there
# as root. CI does not run it: it takes 40 minutes or more and about 4 GB.
#
# Usage (as root): tools/check_minimal_debian.sh [ROOT_DIR] [COMMAND...]
#   ROOT_DIR   where the root is made, or reused when it is there (default
#              /var/tmp/zorblax-minimal-root); the clone in it is made afresh
#   COMMAND    what to run in the clone instead of .ci/run, for example
#              bash -c 'tools/install_deps.sh test && cmake -S . -B build &&
#                       cmake --build build -j2 && cd build && ctest -R install_and_package'
#   MIRROR     the Debian mirror (default: the first one in apt's sources)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/lib/packages.sh"
readonly SUITE=bookworm
# What a developer brings: a compiler, CMake, git, GoogleTest and the GL, GLUT
# and JPEG libraries. Everything else the scripts must install themselves.
readonly BASE_PACKAGES=(build-essential cmake git libgtest-dev freeglut3-dev libglu1-mesa-dev
    libgl1-mesa-dri libjpeg-dev)

if [[ $(id -u) -ne 0 ]]; then
    echo "$0: run as root: debootstrap, chroot and mount need it" >&2
    exit 2
fi
root=${1:-/var/tmp/zorblax-minimal-root}
shift $(($# > 0 ? 1 : 0))
command=("$@")
((${#command[@]} > 0)) || command=(.ci/run)

aptMirror() {
    local uri
    uri=$(grep -rhoE '^(URIs:|deb)[[:space:]]+[^[:space:]]+/debian/?([[:space:]]|$)' \
        /etc/apt/sources.list /etc/apt/sources.list.d 2>/dev/null | awk '{ print $2; exit }')
    echo "${uri:-http://deb.debian.org/debian}"
}

install_missing_packages debootstrap
if [[ ! -x $root/usr/bin/apt-get ]]; then
    debootstrap --variant=minbase "$SUITE" "$root" "${MIRROR:-$(aptMirror)}"
fi

mounted=()
unmountAll() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" || umount -l "${mounted[i]}"
    done
}
trap unmountAll EXIT
# /tmp is the host's, so the X servers of the tests and of the host pick
# display numbers that do not collide (abstract X sockets are shared).
for place in /proc /sys /dev /dev/pts /tmp; do
    mount --bind "$place" "$root$place"
    mounted+=("$root$place")
done

inRoot() {
    chroot "$root" env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
inRoot apt-get update -q
inRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${BASE_PACKAGES[@]}"

rm -rf -- "$root/src/zorblax"
mkdir -p "$root/src"
git clone -q "$repo" "$root/src/zorblax"
echo "Running ${command[*]} in a clean clone of $(git -C "$repo" rev-parse --short HEAD) on minimal Debian $SUITE"
inRoot bash -c 'cd /src/zorblax && exec "$@"' bash "${command[@]}"
