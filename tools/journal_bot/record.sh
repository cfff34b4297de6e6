#!/usr/bin/env bash
# Records the committed journals with row clears, tests/journals/row-clears.zbj
# and tests/journals/four-row-clear.zbj, with the scripted player
# (journal_bot): each run in a fresh copy of data/ (the default table) on a
# private Xvfb, then checked with `zorblax --replay JOURNAL --verify`. The
# player prints each clear it makes. Copies go to the fuzzers' corpus too.
# Usage: tools/journal_bot/record.sh   (the build directory is build, or $ZORBLAX_BUILD_DIR)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tools/lib/xvfb.sh"

readonly SCREEN=1024x768x24
readonly RUN_TIMEOUT_S=900 # a run takes about a minute; a stuck one must not hang the script
build=${ZORBLAX_BUILD_DIR:-$repo/build}
cmake --build "$build" --target zorblax journal_bot -j2

work=$(mktemp -d)
cleanup() {
    stop_private_xvfb
    rm -rf -- "$work"
}
trap cleanup EXIT
start_private_xvfb "$SCREEN" "$work"

record() { # GOAL JOURNAL
    local goal=$1 journal=$2
    rm -rf -- "$work/data"
    cp -r "$repo/data" "$work/data"
    rm -f -- "$work/data/data.dat"
    echo "== $journal"
    (cd "$work/data" && SDL_AUDIODRIVER=dummy timeout "$RUN_TIMEOUT_S" \
        "$build/tools/journal_bot/journal_bot" "$goal" "$journal" >"$work/bot.log") || {
        echo "the player's run failed; its output:" >&2
        cat -- "$work/bot.log" >&2
        return 1
    }
    rm -rf -- "$work/check"
    cp -r "$repo/data" "$work/check"
    rm -f -- "$work/check/data.dat"
    cp -- "$work/data/$journal" "$work/check/$journal"
    (cd "$work/check" && SDL_AUDIODRIVER=dummy "$build/zorblax" --replay "$journal" --verify)
    cp -- "$work/data/$journal" "$repo/tests/journals/$journal"
    cp -- "$work/data/$journal" "$repo/tests/fuzz/corpus/journal/$journal"
}

record rows row-clears.zbj
record four four-row-clear.zbj
