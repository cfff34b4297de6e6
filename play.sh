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
# Even with nothing to do, the build walks every target's dependencies (seconds
# on a busy machine); a game newer than every file it is built from is up to date.
sources=(CMakeLists.txt cmake app assets sound game render frontend platform)
if [[ ! -x build/zorblax ]] || [[ -n $(find "${sources[@]}" -newer build/zorblax -print -quit) ]]; then
  cmake --build build --target zorblax -j"$(nproc)"
  # Up to date now, even where a changed file did not change the program.
  touch build/zorblax
fi
cd data
exec ../build/zorblax "$@"
