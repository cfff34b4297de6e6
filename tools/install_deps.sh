#!/usr/bin/env bash
# Installs the Debian packages the game needs that are not there yet.
# Usage: tools/install_deps.sh [build|package|test]
#   package adds what "cpack -G DEB" needs; test adds that and what the tests need.
set -euo pipefail
# shellcheck source=lib/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/packages.sh"

mode=${1:-build}
packages=(
  cmake g++ make pkg-config
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libjpeg-dev libx11-dev
  libsdl2-mixer-dev
)
if [[ $mode == package || $mode == test ]]; then
  # dpkg-shlibdeps finds the package's dependencies; cpack needs file to find the programs.
  packages+=(dpkg-dev file)
fi
if [[ $mode == test ]]; then
  # The real-window tests: a private X server, XTEST keys and screenshots.
  packages+=(libgtest-dev libxtst-dev xvfb xauth imagemagick)
  # The fuzz targets and the asset generators' own tests.
  packages+=(clang libclang-rt-dev libfreetype-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra)
  # The install test: desktop entry, manual page, software-centre entry and lintian.
  packages+=(desktop-file-utils man-db appstream lintian)
fi

install_missing_packages "${packages[@]}"
