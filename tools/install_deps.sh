#!/usr/bin/env bash
# Installs the Debian packages the game needs that are not there yet.
# Usage: tools/install_deps.sh [build|test]   (test adds what the test suite needs)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/packages.sh"

packages=(
  cmake g++ make pkg-config
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libjpeg-dev libx11-dev
  libsdl2-mixer-dev
)
if [[ "${1:-build}" == test ]]; then
  # The real-window tests: a private X server, XTEST keys and screenshots.
  packages+=(libgtest-dev libxtst-dev xvfb xauth imagemagick)
  # The fuzz targets and the asset generators' own tests.
  packages+=(clang libclang-rt-dev libfreetype-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra)
  # The install test: the desktop entry, the manual page, the software-centre
  # entry, and the Debian package (dpkg-shlibdeps; cpack needs file), checked by lintian.
  packages+=(desktop-file-utils man-db appstream dpkg-dev file lintian)
fi

install_missing_packages "${packages[@]}"
