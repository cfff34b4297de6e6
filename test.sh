#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, the real-window ones
# included; then runs them all again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes every target of tools/fuzz.sh (the
# file readers, the journal's reader and --verify) for a short while.
# Exits non-zero on any failure.
#
# Build directories: build, build-asan and build-fuzz, or $ZORBLAX_BUILD_DIR,
# $ZORBLAX_ASAN_BUILD_DIR and $ZORBLAX_FUZZ_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")"
repo=$PWD
tools/install_deps.sh test

jobs=$(nproc)
build=${ZORBLAX_BUILD_DIR:-build}
asan_build=${ZORBLAX_ASAN_BUILD_DIR:-build-asan}
# Seconds of fuzzing per target; the targets run one after another.
fuzz_seconds=30

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs")

# The asset generators' own tests: the writers behind the committed data files.
for tool in assetgen soundgen; do
  cmake -S "tools/$tool" -B "build-$tool" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "build-$tool" -j"$jobs"
  (cd "build-$tool" && ctest --output-on-failure)
done

# Any sanitizer report fails its test, and so does a leak at the exit of a test or
# of the game that a window test started (which inherits these options). Tests
# whose only fault was LeakSanitizer's own tracer crashing at exit run once more.
cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBLAX_SANITIZE=ON >/dev/null
cmake --build "$asan_build" -j"$jobs"
(source tools/sanitizer/env.sh && cd "$asan_build" &&
  { ctest --output-on-failure -j"$jobs" || "$repo/tools/sanitizer/rerun_tracer_crashes.sh"; })

tools/fuzz.sh "$fuzz_seconds"
