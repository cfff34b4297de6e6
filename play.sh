#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it the way the installed
# launcher plays the installed game: in a game directory of the player's own,
# $XDG_DATA_HOME/zorblax-dev (by default ~/.local/share/zorblax-dev), with the
# game's files from data/ linked in and the player's files (the high scores,
# the journals) beside them. Nothing is written into the source tree.
# Extra arguments go to the game, e.g. ./play.sh --windowed
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh build
# The launcher packaging/zorblax.in, made by CMake for the build folder
# (cmake/GameFiles.cmake).
launcher=build/play/zorblax
# A build folder CMake has made runs CMake again by itself when a CMake file
# changed; configuring it every time would cost seconds before the window shows.
if [[ ! -f build/CMakeCache.txt ]] || [[ ! -f build/Makefile && ! -f build/build.ninja ]] ||
  [[ ! -x $launcher ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Even with nothing to do, the build walks every target's dependencies (seconds
# on a busy machine); a game newer than every file it is built from is up to date.
sources=(CMakeLists.txt cmake app assets sound game render frontend platform packaging/zorblax.in)
if [[ ! -x build/zorblax ]] || [[ -n $(find "${sources[@]}" -newer build/zorblax -print -quit) ]]; then
  cmake --build build --target zorblax -j"$(nproc)"
  # Up to date now, even where a changed file did not change the program.
  touch build/zorblax
fi
# An older ./play.sh played in data/ itself; its player's files (the table, its
# lock and temporaries, the journals) are left there untouched, and named at
# every start so they are not forgotten.
shopt -s nullglob
leftovers=(data/data.dat* data/*.zbj*)
if ((${#leftovers[@]} > 0)); then
  echo "play.sh: ${leftovers[*]}: a player's files from an older ./play.sh, no longer read;" \
    "the game keeps them in \$XDG_DATA_HOME/zorblax-dev (~/.local/share/zorblax-dev):" \
    "move them there to keep them" >&2
fi
exec "$launcher" "$@"
