#!/usr/bin/env bash
# The input journal's rows of ./bench.sh's table: journal bytes per minute of an
# idle menu and of a busy game, and the frames per second of --replay --verify --draw.
# Runs on the X display in $DISPLAY (bench.sh's private Xvfb).
#   tools/bench/journal_bench.sh BUILD_DIR GAME DATA_DIR RUNS
# JOURNAL_SECONDS (default 20) sets how long the menu idles and the game is played.
set -euo pipefail
build=$1 game=$2 data=$3 runs=$4
seconds=${JOURNAL_SECONDS:-20}

cmake --build "$build" --target zorblax_journal_bench >/dev/null
bench=$build/tools/bench/zorblax_journal_bench
work=$(mktemp -d /tmp/zorblax-journal-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tools/lib/bench_table.sh
source "$(dirname "$0")/../lib/bench_table.sh"
BENCH_RESULTS=$work

for _ in $(seq "$runs"); do
  "$bench" "$game" "$data" "$seconds" | bench_record
done

bench_row journal_idle_bytes_per_min "Journal of an idle menu, per minute" B "" ""
bench_row journal_busy_bytes_per_min "Journal of a busy game, per minute" B 4096 "<="
bench_row verify_fps "--replay --verify --draw, frames per second" fps "" ""
