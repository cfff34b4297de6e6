#!/usr/bin/env bash
# Records a NEW journal with row clears with the scripted player (journal_bot),
# for a new case in tests/journals/: the run in a fresh copy of the game's files
# (the default table) on a private Xvfb, then checked with
# `zorblax --replay JOURNAL --verify`. The player prints each clear it makes.
# The journal goes to tests/journals/ and the journal fuzzer's corpus, never over
# a file there: a committed journal is never recorded again (row-clears.zbj and
# four-row-clear.zbj were made by `rows` and `four`), so a new case gets a new
# name.
# Usage: tools/journal_bot/record.sh rows|four|pause|watch NEW-JOURNAL.zbj
#        (the build directory is build, or $ZORBLAX_BUILD_DIR)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tools/lib/xvfb.sh"

readonly SCREEN=1024x768x24
readonly RUN_TIMEOUT_S=900 # a run takes about a minute; a stuck one must not hang the script

if [[ $# -ne 2 || ! $1 =~ ^(rows|four|pause|watch)$ || ! $2 =~ ^[a-z0-9][a-z0-9-]*\.zbj$ ]]; then
    echo "usage: $0 rows|four|pause|watch NEW-JOURNAL.zbj (lower-case letters, digits and '-')" >&2
    exit 2
fi
readonly goal=$1 journal=$2
readonly targets=("$repo/tests/journals/$journal" "$repo/tests/fuzz/corpus/journal/$journal")
for target in "${targets[@]}"; do
    if [[ -e $target || -L $target ]]; then
        echo "$target exists: a committed journal is never recorded again; give the new case a new name" >&2
        exit 1
    fi
done

build=${ZORBLAX_BUILD_DIR:-$repo/build}
cmake --build "$build" --target zorblax journal_bot -j2

work=$(mktemp -d)
cleanup() {
    stop_private_xvfb
    rm -rf -- "$work"
}
trap cleanup EXIT
start_private_xvfb "$SCREEN" "$work"

# The game's own files by name (the build links them into game-files/), never
# a player's files that may sit in data/.
mkdir -- "$work/data" "$work/check" "$work/config"
# The player's own settings and controls stay out of the run, and its saves out of them.
export XDG_CONFIG_HOME=$work/config
cp -L -- "$build"/game-files/* "$work/data/"
echo "== $journal"
(cd "$work/data" && SDL_AUDIODRIVER=dummy timeout "$RUN_TIMEOUT_S" \
    "$build/tools/journal_bot/journal_bot" "$goal" "$journal" >"$work/bot.log") || {
    echo "the player's run failed; its output:" >&2
    cat -- "$work/bot.log" >&2
    exit 1
}
cp -L -- "$build"/game-files/* "$work/check/"
cp -- "$work/data/$journal" "$work/check/$journal"
(cd "$work/check" && SDL_AUDIODRIVER=dummy "$build/zorblax" --replay "$journal" --verify)
# Each copy is written whole beside its target, then linked to the target's
# name, which fails if anything holds the name (even another copy of this script
# since the check above): a full disk or a clash leaves nothing half-written.
for target in "${targets[@]}"; do
    whole=$(mktemp "$(dirname -- "$target")/.new-journal.XXXXXX")
    # (mktemp makes it private; a committed file is readable by all)
    if ! cp -- "$work/data/$journal" "$whole" || ! chmod 644 -- "$whole" ||
        ! ln -T -- "$whole" "$target"; then
        rm -f -- "$whole"
        echo "$target: cannot be written as a new file; nothing there was replaced" >&2
        exit 1
    fi
    rm -f -- "$whole"
done
