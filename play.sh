#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in data/.
# Extra arguments go to the game, e.g. ./play.sh --windowed
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh build
# A build folder CMake has made runs CMake again by itself when a CMake file
# changed; configuring it every time would cost seconds before the window shows.
if [[ ! -f build/CMakeCache.txt ]] || [[ ! -f build/Makefile && ! -f build/build.ninja ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target zorblax -j"$(nproc)"
cd data
exec ../build/zorblax "$@"
