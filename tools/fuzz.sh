#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays each committed seed corpus, then fuzzes
# each target in turn.
#
# Usage: tools/fuzz.sh [seconds]
#   seconds: fuzzing time per target, default 20; 0 only replays the corpora.
#   A long run: tools/fuzz.sh 600
#
# Inputs that reach new code are kept in <build>/found/<target> and are fuzzed
# from again next time. A crash stops the script with a non-zero status and leaves
# the input in <build>/crash-<target>-*: fix the fault, then copy that input into
# tests/fuzz/corpus/<target>/ so that every later run replays it.
# The build directory is build-fuzz, or $ZORBLAX_FUZZ_BUILD_DIR.
#
# fuzz_verify runs the sanitizer build's game on each input: build it first
# (cmake -S . -B build-asan -DZORBLAX_SANITIZE=ON && cmake --build build-asan
# --target zorblax), or name another with $ZORBLAX_CHECKED_GAME; its default is
# ${ZORBLAX_ASAN_BUILD_DIR:-build-asan}/zorblax.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=${ZORBLAX_FUZZ_BUILD_DIR:-build-fuzz}
targets=(tga tile_font high_scores controls_file settings_file journal verify)
# Single inputs stay small, so a slow one is a hang.
per_input_timeout=10

# fuzz_verify's game, absolute since each check runs in its own empty folder.
checked_game=${ZORBLAX_CHECKED_GAME:-${ZORBLAX_ASAN_BUILD_DIR:-build-asan}/zorblax}
if [[ ! -x $checked_game ]]; then
    echo "fuzz_verify needs the sanitizer build's game, and $checked_game is not there:" >&2
    echo "build it with cmake -S . -B build-asan -DZORBLAX_SANITIZE=ON && cmake --build build-asan --target zorblax, or set ZORBLAX_CHECKED_GAME." >&2
    exit 1
fi
ZORBLAX_CHECKED_GAME=$(realpath "$checked_game")
export ZORBLAX_CHECKED_GAME

CXX=clang++ cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

fail() {
    local target=$1 log=$2
    tail -n 60 "$log" >&2
    echo "fuzz_$target failed (full log: $log)." >&2
    echo "Reproduce with: $build/fuzz_$target <input>; once fixed, add the input to tests/fuzz/corpus/$target/." >&2
    exit 1
}

for target in "${targets[@]}"; do
    binary=$build/fuzz_$target
    seeds=tests/fuzz/corpus/$target
    found=$build/found/$target
    mkdir -p "$found"
    # Each of fuzz_verify's inputs costs a start of the sanitizer build's game, so
    # its inputs stay near the committed journals' size, and its child has its own
    # time limit below libFuzzer's. Its coverage is only its own, so every seed is
    # kept and mutated at full length rather than dropped as adding nothing.
    extra=()
    timeout=$per_input_timeout
    if [[ $target == verify ]]; then
        extra=(-max_len=8192 -keep_seed=1 -len_control=0)
        timeout=30
    fi

    log=$build/replay-$target.log
    echo "fuzz_$target: replaying $seeds"
    "$binary" "$seeds"/* >"$log" 2>&1 || fail "$target" "$log"

    if ((seconds > 0)); then
        log=$build/fuzz-$target.log
        echo "fuzz_$target: fuzzing for $seconds s"
        "$binary" -max_total_time="$seconds" -timeout="$timeout" "${extra[@]}" \
            -artifact_prefix="$build/crash-$target-" -print_final_stats=1 \
            "$found" "$seeds" >"$log" 2>&1 || fail "$target" "$log"
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
    fi
done
