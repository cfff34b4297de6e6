#!/usr/bin/env bash
# The input journal's rows of ./bench.sh's table: journal bytes per minute of an
# idle menu and of a busy game, and the frames per second of --replay --verify.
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

for _ in $(seq "$runs"); do
  "$bench" "$game" "$data" "$seconds" | while read -r name value; do
    echo "$value" >>"$work/$name"
  done
done

median() {
  sort -g "$work/$1" | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range_of() {
  sort -g "$work/$1" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.1f-%.1f", low, high }'
}
# name, label, unit, target (empty: none): the value must be at most the target.
row() {
  local value verdict=-
  value=$(median "$1")
  if [[ -n $4 ]]; then
    verdict=$(awk -v v="$value" -v t="$4" 'BEGIN { print v <= t ? "PASS" : "MISS" }')
  fi
  local target=${4:+<= $4 $3}
  printf '| %-44s | %9s %-3s | %-13s | %-16s | %-6s |\n' "$2" "$value" "$3" "$(range_of "$1")" \
    "${target:--}" "$verdict"
}

row journal_idle_bytes_per_min "Journal of an idle menu, per minute" B "" ""
row journal_busy_bytes_per_min "Journal of a busy game, per minute" B 4096
row verify_fps "--replay --verify, frames per second" fps "" ""
