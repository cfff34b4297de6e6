#!/usr/bin/env bash
# Makes the software centre's screenshot, packaging/screenshot.png: builds the
# game, plays it full screen on a private 1024 x 768 Xvfb in a copy of the
# game's files, starts a game from the menu and captures the screen a few
# seconds in.
# The picture differs from run to run only where the bricks spin and fall.
# Usage: tools/make_screenshot.sh   (the build directory is build, or $ZORBLAX_BUILD_DIR)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/lib/packages.sh"
source "$repo/tools/lib/xvfb.sh"

readonly SCREEN=1024x768x24
readonly OUTPUT=$repo/packaging/screenshot.png
readonly MENU_TIMEOUT_S=30
readonly SECONDS_INTO_GAME=4
build=${ZORBLAX_BUILD_DIR:-$repo/build}

"$repo/tools/install_deps.sh" build
install_missing_packages xvfb imagemagick xdotool
cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" --target zorblax -j"$(nproc)"

work=$(mktemp -d)
gamePid=
cleanup() {
    if [[ -n $gamePid ]]; then
        kill "$gamePid" 2>/dev/null || true
        wait "$gamePid" 2>/dev/null || true
    fi
    stop_private_xvfb
    rm -rf -- "$work"
}
trap cleanup EXIT

start_private_xvfb "$SCREEN" "$work"
# The game's own files, by name (the build links them into game-files/): the
# default table, and no player's file left in data/.
mkdir "$work/data"
cp -L "$build"/game-files/* "$work/data/"
(cd "$work/data" && SDL_AUDIODRIVER=dummy exec "$build/zorblax" >"$work/game.log" 2>&1) &
gamePid=$!

# The menu is up once the screen is no longer black.
screenMean() {
    import -window root -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0
}
deadline=$((SECONDS + MENU_TIMEOUT_S))
until awk -v mean="$(screenMean)" 'BEGIN { exit !(mean > 0.02) }'; do
    if ((SECONDS >= deadline)) || ! kill -0 "$gamePid" 2>/dev/null; then
        echo "the game did not show its menu; its output:" >&2
        cat "$work/game.log" >&2
        exit 1
    fi
    sleep 0.2
done

# The menu opens on "play": Return starts a game.
sleep 1
xdotool key Return
sleep "$SECONDS_INTO_GAME"
import -window root -strip -define png:compression-level=9 "$OUTPUT"
echo "wrote $OUTPUT"
