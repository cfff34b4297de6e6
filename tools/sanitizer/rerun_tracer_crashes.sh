#!/usr/bin/env bash
# Run in a sanitizer build directory after its ctest failed. LeakSanitizer's own
# stop-the-world tracer now and then crashes at the exit of a test that passed
# ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"),
# with llvmpipe's threads about: a fault of the sanitizer, which checked nothing,
# not a report on our code. When every failed test shows that crash and no
# sanitizer report, those tests run once more and must pass; otherwise, or if
# one fails again, this exits non-zero, so the run fails as it did.
# Usage: rerun_tracer_crashes.sh [BUILD_DIR]   (default: the current directory)
set -euo pipefail
cd "${1:-.}"
log=Testing/Temporary/LastTest.log
failed=Testing/Temporary/LastTestsFailed.log
readonly TRACER_CRASH='LeakSanitizer has encountered a fatal error'
# What the sanitizers print when they found something: never run again.
readonly REPORTS='ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected memory leaks|runtime error:'

if [[ ! -s $failed || ! -s $log ]]; then
  echo "$0: no failed tests recorded in $(pwd)" >&2
  exit 1
fi

# One test's section of ctest's log, from its start line to its end line.
testOutput() {
  awk -v start="Testing: $1" -v end="\"$1\" end time:" '
    !inside && substr($0, length($0) - length(start) + 1) == start &&
      $0 ~ /^ *[0-9]+\/[0-9]+ Testing: / { inside = 1 }
    inside { print }
    inside && index($0, end) == 1 { exit }' "$log"
}

names=()
while IFS= read -r line; do
  name=${line#*:}
  output=$(testOutput "$name")
  if ! grep -qF "$TRACER_CRASH" <<<"$output" || grep -qE "$REPORTS" <<<"$output"; then
    echo "$0: $name failed for another reason than the tracer's crash" >&2
    exit 1
  fi
  names+=("$name")
done <"$failed"

for name in "${names[@]}"; do
  echo "$name: LeakSanitizer's tracer crashed at its exit, with no report; running it once more"
done
ctest --rerun-failed --output-on-failure
