# shellcheck shell=bash
# Sourced by the benchmark scripts (bench.sh, tools/bench/journal_bench.sh):
# the values of every run kept by name, and the rows of the results table.
#   source tools/lib/bench_table.sh
#   BENCH_RESULTS=DIR                     # where each figure's values are kept
#   some_program | bench_record           # lines "name value", one value per run
#   bench_row NAME LABEL UNIT TARGET OP   # one row of the table
# A figure's file, $BENCH_RESULTS/NAME, holds one value a line.

BENCH_RESULTS=

# Appends each "name value" line's value to the figure's file.
bench_record() {
    local name value
    while read -r name value; do
        echo "$value" >>"$BENCH_RESULTS/$name"
    done
}

# The median of a figure's values, to one decimal; fails when there are none.
bench_median() {
    sort -g "$BENCH_RESULTS/$1" | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Smallest and largest of the runs, to show how much they spread.
bench_range() {
    sort -g "$BENCH_RESULTS/$1" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.1f-%.1f", low, high }'
}

# NAME LABEL UNIT TARGET OP: the figure's median and range, and PASS or MISS
# against the target (empty: none) by OP: <, <=, >= or within (TARGET is LOW-HIGH).
bench_row() {
    local value verdict=""
    value=$(bench_median "$1")
    if [[ -n $4 ]]; then
        verdict=$(awk -v v="$value" -v t="$4" -v op="$5" 'BEGIN {
      if (op == "within") { split(t, r, "-"); ok = v >= r[1] && v <= r[2] }
      else if (op == ">=") ok = v >= t
      else ok = (op == "<") ? v < t : v <= t
      print ok ? "PASS" : "MISS" }')
    fi
    local target=${4:+$5 $4 $3}
    printf '| %-44s | %9s %-3s | %-13s | %-16s | %-6s |\n' "$2" "$value" "$3" "$(bench_range "$1")" \
        "${target:--}" "${verdict:--}"
}
