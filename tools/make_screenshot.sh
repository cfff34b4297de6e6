#!/usr/bin/env bash
# Makes the software centre's screenshot, packaging/screenshot.png: builds the
# game, plays it full screen on a private 1024 x 768 Xvfb in a copy of the
# game's files, starts a game from the menu and captures the screen a few
# seconds in.
# With --all DIR it captures instead every screen a player meets into DIR, as
# PNG files, at the size --size gives (default 1920x1080): the menu with each
# entry highlighted, a game, the pause, the game-over screen, the high-score
# table and the credits; and the game in its 640 x 480 window (--windowed).
# The packaged screenshot is left alone then.
# The pictures differ from run to run only where the bricks spin and fall and
# the menu's tori turn.
# Usage: tools/make_screenshot.sh [--all DIR [--size WxH]]
#   (the build directory is build, or $ZORBLAX_BUILD_DIR)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/lib/packages.sh"
source "$repo/tools/lib/xvfb.sh"

readonly MENU_TIMEOUT_S=30
readonly SECONDS_INTO_GAME=4
# Keys are polled once a frame, so a tap is held for a few frames, and let go
# before the menu takes a held key as a second move.
readonly TAP_HOLD_S=0.06
readonly TAP_GAP_S=0.5
# Time for a screen to open and draw (the still screens draw once).
readonly SETTLE_S=1.5
build=${ZORBLAX_BUILD_DIR:-$repo/build}

allDir=
size=1920x1080
while (($# > 0)); do
    case $1 in
    --all)
        allDir=${2:?--all needs a folder}
        shift 2
        ;;
    --size)
        size=${2:?--size needs WIDTHxHEIGHT}
        shift 2
        ;;
    *)
        echo "usage: $0 [--all DIR [--size WxH]]" >&2
        exit 2
        ;;
    esac
done
if [[ -z $allDir ]]; then
    size=1024x768
fi
if ! [[ $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "--size wants WIDTHxHEIGHT, such as 1920x1080, not $size" >&2
    exit 2
fi

"$repo/tools/install_deps.sh" build
install_missing_packages xvfb imagemagick xdotool
cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" --target zorblax -j"$(nproc)"
if [[ -n $allDir ]]; then
    mkdir -p "$allDir"
    allDir=$(cd "$allDir" && pwd)
fi

work=$(mktemp -d)
gamePid=
stopGame() {
    if [[ -n $gamePid ]]; then
        kill "$gamePid" 2>/dev/null || true
        wait "$gamePid" 2>/dev/null || true
        gamePid=
    fi
}
cleanup() {
    stopGame
    stop_private_xvfb
    rm -rf -- "$work"
}
trap cleanup EXIT

start_private_xvfb "${size}x24" "$work"

# Starts the game (with the given options) in a fresh copy of its own files,
# taken by name from the build's game-files/ (the default table, and no
# player's file left in data/), and waits for its menu.
startGame() {
    stopGame
    rm -rf -- "$work/data" "$work/config"
    mkdir "$work/data" "$work/config"
    cp -L "$build"/game-files/* "$work/data/"
    # A settings folder of its own, so no player's settings change the pictures.
    (cd "$work/data" && XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy \
        exec "$build/zorblax" "$@" >"$work/game.log" 2>&1) &
    gamePid=$!
    # The menu is up once the screen is no longer black.
    local deadline=$((SECONDS + MENU_TIMEOUT_S))
    until awk -v mean="$(screenMean)" 'BEGIN { exit !(mean > 0.02) }'; do
        if ((SECONDS >= deadline)) || ! kill -0 "$gamePid" 2>/dev/null; then
            echo "the game did not show its menu; its output:" >&2
            cat "$work/game.log" >&2
            exit 1
        fi
        sleep 0.2
    done
    sleep 1
}

screenMean() {
    import -window root -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0
}

tap() {
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        sleep "$TAP_HOLD_S"
        xdotool keyup "$key"
        sleep "$TAP_GAP_S"
    done
}

capture() {
    import -window root -strip -define png:compression-level=9 "$1"
    echo "wrote $1"
}

if [[ -z $allDir ]]; then
    startGame
    # The menu opens on "play": Return starts a game.
    tap Return
    sleep "$SECONDS_INTO_GAME"
    capture "$repo/packaging/screenshot.png"
    exit 0
fi

startGame
capture "$allDir/menu-play.png"
tap Down
sleep "$SETTLE_S"
capture "$allDir/menu-high-scores.png"
tap Down
sleep "$SETTLE_S"
capture "$allDir/menu-credits.png"
tap Down
sleep "$SETTLE_S"
capture "$allDir/menu-quit.png"
# Back up to "high scores", then to its table.
tap Up Up Return
sleep "$SETTLE_S"
capture "$allDir/high-scores.png"
tap space
sleep "$SETTLE_S"
tap Down Return
sleep "$SETTLE_S"
capture "$allDir/credits.png"
tap space
sleep "$SETTLE_S"
# The highlight is on "credits" still: up twice to "play".
tap Up Up Return
sleep "$SECONDS_INTO_GAME"
capture "$allDir/game.png"
tap p
sleep "$SETTLE_S"
capture "$allDir/paused.png"
# Escape ends the game from the pause as from the game.
tap Escape
sleep "$SETTLE_S"
capture "$allDir/game-over.png"

startGame --windowed
# No window manager gives the window the focus: keys count once the pointer is in it.
xdotool mousemove 320 240
tap Return
sleep "$SECONDS_INTO_GAME"
capture "$allDir/windowed-game.png"
