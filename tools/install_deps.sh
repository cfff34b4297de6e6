#!/usr/bin/env bash
# Installs the Debian packages the game needs that are not there yet.
# Usage: tools/install_deps.sh [build|test]   (test adds what the test suite needs)
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libjpeg-dev libx11-dev
  libsdl2-mixer-dev
)
if [[ "${1:-build}" == test ]]; then
  packages+=(libgtest-dev libxtst-dev xvfb xauth clang libclang-rt-dev desktop-file-utils man-db
    dpkg-dev imagemagick libfreetype-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_prefix=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_prefix=(sudo)
fi
"${sudo_prefix[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
