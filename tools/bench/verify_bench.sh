#!/usr/bin/env bash
# The rows of ./bench.sh's table for checking journals: `--verify` with no
# window and no display, as times faster than played (the journals' own length
# by their clocks, the sum of runMs from --json, over the check's wall time), on
# the committed journals and on an hour of play by the scripted player; its
# start-up (the shortest journal alone); and `--replay --verify --draw`.
# Makes the hour and draws on the X display in $DISPLAY (bench.sh's private Xvfb).
#   tools/bench/verify_bench.sh BUILD_DIR GAME DATA_DIR RUNS
set -euo pipefail
build=$(cd "$1" && pwd) game=$2 data=$3 runs=$4
repo=$(cd "$(dirname "$0")/../.." && pwd)
journals=("$repo"/tests/journals/*.zbj)
shortest=$repo/tests/journals/escape-at-once.zbj
drawn=$repo/tests/journals/row-clears.zbj

cmake --build "$build" --target journal_bot >/dev/null
bot=$build/tools/journal_bot/journal_bot
work=$(mktemp -d /tmp/zorblax-verify-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tools/lib/bench_table.sh
source "$(dirname "$0")/../lib/bench_table.sh"
BENCH_RESULTS=$work

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The journals' own length in milliseconds: the sum of runMs of --json's objects.
run_ms() {
    (cd "$data" && env -u DISPLAY "$game" --verify --json "$@") |
        awk -F'"runMs":' 'NF > 1 { split($2, v, /[,}]/); total += v[1] } END { print total + 0 }'
}

# Wall milliseconds of one check with no display; a check that fails stops the bench.
verify_ms() {
    local start
    start=$(now_ms)
    (cd "$data" && env -u DISPLAY "$game" --verify "$@") >"$work/verify.out" || {
        echo "--verify failed:" >&2
        cat -- "$work/verify.out" >&2
        return 1
    }
    echo $(($(now_ms) - start))
}

times_faster() { awk -v played="$1" -v wall="$2" 'BEGIN { printf "%.1f\n", played / (wall > 0 ? wall : 1) }'; }

# An hour of play, game after game (three games), made once: it took 7.7 minutes
# at a load average of 8 to 14 (the bot's clock, unpaced frames, a 160 x 120 window).
hour=$build/bench-journals/hour.zbj
if [[ ! -e $hour || $bot -nt $hour ]]; then
    echo "Making an hour-long journal with the scripted player (some minutes, once)..."
    mkdir -p -- "$work/bot" "$(dirname -- "$hour")"
    cp -L -- "$build"/game-files/* "$work/bot/"
    start=$(now_ms)
    (cd "$work/bot" && JOURNAL_BOT_RUN_SECONDS=3600 ZORBLAX_NO_FRAME_PACING=1 SDL_AUDIODRIVER=dummy \
        "$bot" rows hour.zbj -geometry 160x120 >"$work/bot.log" 2>&1) || {
        echo "the scripted player's run failed; its output:" >&2
        cat -- "$work/bot.log" >&2
        exit 1
    }
    echo "  made in $((($(now_ms) - start) / 1000)) s"
    (cd "$data" && env -u DISPLAY "$game" --verify "$work/bot/hour.zbj")
    # Kept only once it checks as recorded, and never half-written.
    mv -- "$work/bot/hour.zbj" "$hour.part"
    mv -- "$hour.part" "$hour"
fi

all_played=$(run_ms "${journals[@]}")
hour_played=$(run_ms "$hour")
drawn_played=$(run_ms "$drawn")
for _ in $(seq "$runs"); do
    echo "verify_all_times $(times_faster "$all_played" "$(verify_ms "${journals[@]}")")"
    alone=0
    for journal in "${journals[@]}"; do
        alone=$((alone + $(verify_ms "$journal")))
    done
    echo "verify_alone_times $(times_faster "$all_played" "$alone")"
    echo "verify_shortest_ms $(verify_ms "$shortest")"
    echo "verify_hour_times $(times_faster "$hour_played" "$(verify_ms "$hour")")"
    start=$(now_ms)
    (cd "$data" && SDL_AUDIODRIVER=dummy "$game" --replay "$drawn" --verify --draw) >"$work/draw.out" || {
        echo "--replay --verify --draw failed:" >&2
        cat -- "$work/draw.out" >&2
        exit 1
    }
    echo "verify_drawn_times $(times_faster "$drawn_played" "$(($(now_ms) - start))")"
done | bench_record

bench_row verify_all_times "Check without a window, x faster than play" x 500 ">="
bench_row verify_alone_times "  the committed journals each alone" x 500 ">="
bench_row verify_hour_times "  an hour of the scripted player's play" x 500 ">="
bench_row verify_shortest_ms "Checking the shortest journal alone" ms 250 "<="
bench_row verify_drawn_times "--replay --verify --draw, times faster" x "" ""
