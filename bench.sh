#!/usr/bin/env bash
# Installs what is missing, builds, and measures the game under a private Xvfb
# at 1024 x 768 with Mesa's software renderer (llvmpipe). Prints the median of
# RUNS runs (default 5) for every figure, and PASS or MISS against its target.
#   ./bench.sh            RUNS=3 ./bench.sh
# Other programs busy on the machine slow every figure down: run it on a quiet one.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh test

runs=${RUNS:-5}
frames=${FRAMES:-200}
idle_seconds=${IDLE_SECONDS:-5}
pacing_seconds=${PACING_SECONDS:-5}
build=build-bench
screen_width=1024
screen_height=768

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target zorblax zorblax_frame_bench zorblax_process_bench zorblax_glut_floor \
  zorblax_pacing_bench >/dev/null
game=$PWD/$build/zorblax
floor=$PWD/$build/tools/bench/zorblax_glut_floor
frame_bench=$PWD/$build/tools/bench/zorblax_frame_bench
process_bench=$PWD/$build/tools/bench/zorblax_process_bench
pacing_bench=$PWD/$build/tools/bench/zorblax_pacing_bench

# Other work on the machine slows every figure down; as root, the server and the
# measured programs run ahead of it (the game inherits this from its starter).
boost=()
priority=normal
if [[ $(id -u) -eq 0 ]]; then
  boost=(nice -n -10)
  priority="raised (nice -10)"
fi

work=$(mktemp -d /tmp/zorblax-bench-XXXXXX)
source tools/lib/xvfb.sh
cleanup() {
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_private_xvfb "${screen_width}x${screen_height}x24" "$work" "${boost[@]}" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
unset GALLIUM_DRIVER LP_NUM_THREADS

cp -r data "$work/data"
rm -f "$work/data/data.dat"

# Every result line is "name value"; each run appends its values to $work/<name>.
record() {
  while read -r name value; do
    echo "$value" >>"$work/$name"
  done
}

renderer=$(cd "$work/data" && "$frame_bench" 64 48 1 | sed -n 's/^renderer //p')
echo "Renderer: $renderer; screen ${screen_width} x ${screen_height}; $(nproc) cores;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); priority $priority"
if awk '{ exit !($1 > 1.0) }' /proc/loadavg; then
  echo "Warning: the machine is busy (load average above 1); every figure will come out slower."
fi
echo "Measuring: $runs runs of everything, $frames frames per field, ${idle_seconds} s of idle menu."

progress() {
  if [[ -t 1 ]]; then printf '\r%-30s\r' "$1"; fi
}

for run in $(seq "$runs"); do
  progress "  run $run of $runs"
  for size in "640 480" "1024 768"; do
    read -r width height <<<"$size"
    # Unpaced: the time a frame takes to draw, not the refresh it waits for.
    (cd "$work/data" && ZORBLAX_NO_FRAME_PACING=1 "${boost[@]}" "$frame_bench" "$width" "$height" \
      "$frames") |
      awk -v size="${width}x${height}" '$1 == "empty" || $1 == "full" { print $1 "_" size, $2 }' |
      record
  done
  "${boost[@]}" "$process_bench" "$game" "$work/data" "$idle_seconds" | record
  # Paced frames as a player gets them: a still text screen and a full field.
  (cd "$work/data" && "${boost[@]}" "$pacing_bench" "$pacing_seconds") |
    awk '$1 ~ /^(credits|full_field)_/' | record
  # The floor: the same measurement of a bare GLUT program, no game started.
  "${boost[@]}" "$process_bench" "$floor" "$work/data" "$idle_seconds" 0 | sed 's/^/floor_/' | record
done
progress ""

median() {
  sort -g "$work/$1" | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Smallest and largest of the runs, to show how much they spread.
range_of() {
  sort -g "$work/$1" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.1f-%.1f", low, high }'
}

# name, label, unit, target (empty: none), comparison: <, <= or within (target LOW-HIGH)
row() {
  local value verdict=""
  value=$(median "$1")
  if [[ -n $4 ]]; then
    verdict=$(awk -v v="$value" -v t="$4" -v op="$5" 'BEGIN {
      if (op == "within") { split(t, r, "-"); ok = v >= r[1] && v <= r[2] }
      else ok = (op == "<") ? v < t : v <= t
      print ok ? "PASS" : "MISS" }')
  fi
  local target=${4:+$5 $4 $3}
  printf '| %-44s | %9s %-3s | %-13s | %-16s | %-6s |\n' "$2" "$value" "$3" "$(range_of "$1")" \
    "${target:--}" "${verdict:--}"
}

echo
printf '| %-44s | %13s | %-13s | %-16s | %-6s |\n' "Figure (median of $runs runs)" "Median" \
  "Runs' range" "Target" "Result"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..15})" \
  "$(printf -- '-%.0s' {1..15})" "$(printf -- '-%.0s' {1..18})" "$(printf -- '-%.0s' {1..8})"
# Start-up and memory are held to the bare GLUT program's figures of this run.
floor_first_frame=$(median floor_first_frame_ms)
floor_peak=$(median floor_peak_rss_mb)
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a + b }'; }
row first_frame_ms "Start to first menu frame on screen" ms "$(plus "$floor_first_frame" 50)" "<="
row floor_first_frame_ms "  bare GLUT program: first frame on screen" ms "" ""
row empty_640x480 "In-game frame, empty field, 640 x 480" ms "" ""
row full_640x480 "In-game frame, full field (252), 640 x 480" ms "" ""
row empty_1024x768 "In-game frame, empty field, 1024 x 768" ms "" ""
row full_1024x768 "In-game frame, full field (252), 1024 x 768" ms 16 "<"
row credits_fps "Credits screen, frames per second" fps 57-63 within
row credits_cpu_percent "Credits screen, CPU (one core)" % 5 "<="
row full_field_fps "Game with a full field, frames per second" fps "" ""
row full_field_cpu_percent "Game with a full field, CPU (one core)" % 60 "<="
row idle_cpu_percent "CPU while the menu sits idle (one core)" % 15 "<="
row floor_idle_cpu_percent "  bare GLUT program: CPU (one core)" % "" ""
row peak_rss_mb "Peak resident memory (VmHWM)" MB "$(plus "$floor_peak" 16)" "<="
row floor_peak_rss_mb "  bare GLUT program: peak resident memory" MB "" ""
tools/bench/journal_bench.sh "$build" "$game" "$work/data" "$runs"
echo
echo "Resident memory at the end of a run (medians): $(median rss_anon_mb) MB private," \
  "$(median rss_file_mb) MB mapped files (libraries), $(median rss_shmem_mb) MB shared;" \
  "bare GLUT program: $(median floor_rss_anon_mb), $(median floor_rss_file_mb)" \
  "and $(median floor_rss_shmem_mb) MB."
