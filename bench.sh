#!/usr/bin/env bash
# Installs what is missing, builds, and measures the game under a private Xvfb
# at 1024 x 768 and then at 1920 x 1080 with Mesa's software renderer (llvmpipe). Prints the median of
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
rounds=${ROUNDS:-60}
# Watching a committed journal's game at 16x (four doublings), this many times a run.
watch_repeats=${WATCH_REPEATS:-2}
watch_journal=$PWD/tests/journals/row-clears.zbj
build=build-bench
# The menu left alone this long plays a demo: the idle figures (the process
# bench's second of settling and its idle time; the journal bench's five
# seconds of start and its idle time) are all taken before it would start.
demo_after_seconds=30
if awk -v a="$idle_seconds" -v b="${JOURNAL_SECONDS:-20}" -v d="$demo_after_seconds" \
  'BEGIN { exit !(a + 1 >= d - 2 || b + 5 >= d - 2) }'; then
  echo "IDLE_SECONDS + 1 and JOURNAL_SECONDS + 5 must stay under $((demo_after_seconds - 2)):" \
    "an idle menu plays a demo after $demo_after_seconds s" >&2
  exit 2
fi
screen_width=1024
screen_height=768

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target zorblax zorblax_frame_bench zorblax_process_bench zorblax_glut_floor \
  zorblax_pacing_bench zorblax_rounds_bench zorblax_watch_bench >/dev/null
game=$PWD/$build/zorblax
floor=$PWD/$build/tools/bench/zorblax_glut_floor
frame_bench=$PWD/$build/tools/bench/zorblax_frame_bench
process_bench=$PWD/$build/tools/bench/zorblax_process_bench
pacing_bench=$PWD/$build/tools/bench/zorblax_pacing_bench
rounds_bench=$PWD/$build/tools/bench/zorblax_rounds_bench
watch_bench=$PWD/$build/tools/bench/zorblax_watch_bench

# A two-core machine without a GPU: the watch bench pinned to two cores, and
# llvmpipe drawing with two threads as it would there. Its settings (music on,
# as a player's first start has it) are its own, never the machine's user's.
two_cores=(taskset -c 0,1)
watch() {
  (cd "$work/data" && XDG_CONFIG_HOME=$work/watch-config LP_NUM_THREADS=2 "${boost[@]}" \
    "${two_cores[@]}" "$watch_bench" "$watch_journal" 4 "$watch_repeats") | awk '$1 ~ /^watch_/'
}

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
source tools/lib/bench_table.sh
BENCH_RESULTS=$work
cleanup() {
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_private_xvfb "${screen_width}x${screen_height}x24" "$work" "${boost[@]}" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
unset GALLIUM_DRIVER LP_NUM_THREADS

# The game's own files, by name: the build links exactly those into game-files/
# (cmake/GameFiles.cmake), never a player's file that may sit beside them in data/.
mkdir "$work/data" "$work/watch-config"
cp -L "$build"/game-files/* "$work/data/"

renderer=$(cd "$work/data" && "$frame_bench" 64 48 1 | sed -n 's/^renderer //p')
echo "Renderer: $renderer; screen ${screen_width} x ${screen_height}; $(nproc) cores;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); priority $priority"
if awk '{ exit !($1 > 1.0) }' /proc/loadavg; then
  echo "Warning: the machine is busy (load average above 1); every figure will come out slower."
fi
echo "Measuring: $runs runs of everything, $frames frames per field, ${idle_seconds} s of idle menu" \
  "(no demo before ${demo_after_seconds} s), $watch_repeats watches at 16x."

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
      bench_record
  done
  # The game process's own credits and game figures are kept apart from the pacing bench's.
  "${boost[@]}" "$process_bench" "$game" "$work/data" "$idle_seconds" |
    sed 's/^credits_/process_credits_/; s/^game_/process_game_/' | bench_record
  # Paced frames as a player gets them: a still text screen, a full field and its pause.
  (cd "$work/data" && "${boost[@]}" "$pacing_bench" "$pacing_seconds") |
    awk '$1 ~ /^(credits|full_field|paused)_/' | bench_record
  # The floor: the same measurement of a bare GLUT program, no game started.
  "${boost[@]}" "$process_bench" "$floor" "$work/data" "$idle_seconds" 0 | sed 's/^/floor_/' | bench_record
  watch | bench_record
done
progress ""

# A long session in one process: resident memory should stop growing.
progress "  $rounds rounds in one process"
(cd "$work/data" && ZORBLAX_NO_FRAME_PACING=1 "${boost[@]}" "$rounds_bench" "$rounds") |
  awk '$1 ~ /^rss_round_/' | bench_record
awk -v a="$(cat "$work/rss_round_half_mb")" -v b="$(cat "$work/rss_round_last_mb")" \
  'BEGIN { printf "%.1f\n", b - a }' >"$work/rounds_growth_mb"
progress ""

# The same again on a full HD screen, the size most players' monitors have.
hd_width=1920
hd_height=1080
stop_private_xvfb
start_private_xvfb "${hd_width}x${hd_height}x24" "$work" "${boost[@]}" || exit 1
for run in $(seq "$runs"); do
  progress "  full HD: run $run of $runs"
  (cd "$work/data" && ZORBLAX_NO_FRAME_PACING=1 "${boost[@]}" "$frame_bench" "$hd_width" \
    "$hd_height" "$frames") |
    awk -v size="${hd_width}x${hd_height}" '$1 == "empty" || $1 == "full" { print $1 "_" size, $2 }' |
    bench_record
  "${boost[@]}" "$process_bench" "$game" "$work/data" "$idle_seconds" |
    sed 's/^credits_/process_credits_/; s/^game_/process_game_/; s/^/hd_/' | bench_record
  (cd "$work/data" && "${boost[@]}" "$pacing_bench" "$pacing_seconds") |
    awk '$1 ~ /^(credits|full_field|paused)_/ { print "hd_" $0 }' | bench_record
  "${boost[@]}" "$process_bench" "$floor" "$work/data" "$idle_seconds" 0 | sed 's/^/hd_floor_/' |
    bench_record
  watch | sed 's/^/hd_/' | bench_record
done
progress ""

echo
printf '| %-44s | %13s | %-13s | %-16s | %-6s |\n' "Figure (median of $runs runs)" "Median" \
  "Runs' range" "Target" "Result"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..15})" \
  "$(printf -- '-%.0s' {1..15})" "$(printf -- '-%.0s' {1..18})" "$(printf -- '-%.0s' {1..8})"
# Start-up, idle CPU and memory are held to the bare GLUT program's figures of this run.
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a + b }'; }
# The rows of one screen size; $1 is "" for 1024 x 768 or "hd_" for full HD.
size_rows() {
  local p=$1 size=$2
  local floor_first_frame floor_peak floor_idle
  floor_first_frame=$(bench_median "${p}floor_first_frame_ms")
  floor_peak=$(bench_median "${p}floor_peak_rss_mb")
  floor_idle=$(bench_median "${p}floor_idle_cpu_percent")
  printf '| %-44s | %13s | %-13s | %-16s | %-6s |\n' "On a ${size} screen:" "" "" "" ""
  bench_row "${p}first_frame_ms" "Start to first menu frame on screen" ms "$(plus "$floor_first_frame" 100)" "<="
  bench_row "${p}floor_first_frame_ms" "  bare GLUT program: first frame on screen" ms "" ""
  bench_row "${p}idle_cpu_percent" "CPU while the menu sits idle (one core)" % "$(plus "$floor_idle" 15)" "<="
  bench_row "${p}floor_idle_cpu_percent" "  bare GLUT program: CPU (one core)" % "" ""
  bench_row "${p}process_credits_cpu_percent" "Credits, the game process, CPU" % 2 "<="
  bench_row "${p}credits_fps" "Credits, in-process, refreshes per second" fps 57-63 within
  bench_row "${p}credits_cpu_percent" "Credits, in-process, CPU (one core)" % 2 "<="
  bench_row "${p}paused_fps" "Paused, in-process, refreshes per second" fps 57-63 within
  bench_row "${p}paused_cpu_percent" "Paused, in-process, CPU (one core)" % 2 "<="
  bench_row "${p}process_game_cpu_percent" "A game just started, the game process, CPU" % "" ""
  bench_row "${p}full_field_fps" "Game with a full field, in-process, fps" fps 57-63 within
  bench_row "${p}full_field_cpu_percent" "Game with a full field, in-process, CPU" % "" ""
  bench_row "${p}watch_fps" "Watching at 16x, two cores, frames shown/s" fps 57-63 within
  bench_row "${p}watch_cpu_percent" "  its CPU (one core is 100 %, two 200 %)" % "" ""
  bench_row "${p}peak_rss_mb" "Peak resident memory (VmHWM)" MB "$(plus "$floor_peak" 26)" "<="
  bench_row "${p}floor_peak_rss_mb" "  bare GLUT program: peak resident memory" MB "" ""
}
bench_row empty_640x480 "In-game frame, empty field, 640 x 480" ms "" ""
bench_row full_640x480 "In-game frame, full field (252), 640 x 480" ms "" ""
bench_row empty_1024x768 "In-game frame, empty field, 1024 x 768" ms "" ""
bench_row full_1024x768 "In-game frame, full field (252), 1024 x 768" ms 16 "<"
bench_row empty_1920x1080 "In-game frame, empty field, 1920 x 1080" ms "" ""
bench_row full_1920x1080 "In-game frame, full field (252), 1920 x 1080" ms 16 "<="
size_rows "" "${screen_width} x ${screen_height}"
bench_row rss_round_1_mb "Resident memory, long session: round 1" MB "" ""
bench_row rss_round_half_mb "  after half of the $rounds rounds" MB "" ""
bench_row rss_round_last_mb "  after all $rounds rounds" MB "" ""
bench_row rounds_growth_mb "  growth over the second half" MB 1 "<="
size_rows hd_ "${hd_width} x ${hd_height}"
echo
# Where each kind of thread's CPU goes (medians), in the game process.
for figure in idle_cpu_percent process_credits_cpu_percent process_game_cpu_percent; do
  for p in "" hd_; do
    line=""
    for file in "$work/${p}${figure}_thread_"*; do
      [[ -e $file ]] || continue
      name=${file##*_thread_}
      line+=" $name $(bench_median "${file#"$work/"}") %;"
    done
    size=${screen_width}x${screen_height}
    [[ -z $p ]] || size=${hd_width}x${hd_height}
    echo "Threads, ${figure} at ${size}:${line}"
  done
done
tools/bench/journal_bench.sh "$build" "$game" "$work/data" "$runs"
tools/bench/verify_bench.sh "$build" "$game" "$work/data" "$runs"
echo
echo "Resident memory at the end of a run (medians): $(bench_median rss_anon_mb) MB private," \
  "$(bench_median rss_file_mb) MB mapped files (libraries), $(bench_median rss_shmem_mb) MB shared;" \
  "bare GLUT program: $(bench_median floor_rss_anon_mb), $(bench_median floor_rss_file_mb)" \
  "and $(bench_median floor_rss_shmem_mb) MB."
