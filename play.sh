#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in data/.
# Extra arguments go to the game, e.g. ./play.sh --windowed
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target zorblax -j"$(nproc)"
cd data
exec ../build/zorblax "$@"
