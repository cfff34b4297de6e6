#!/usr/bin/env bash
# The sanitizer run's second chance: only failed tests whose whole fault is
# LeakSanitizer's tracer crashing at exit run again, and they must then pass.
# Each case writes a ctest log into a scratch build directory and puts a stub
# ctest on the PATH that records whether it was asked to run them again.
# Usage: test_rerun_tracer_crashes.sh SOURCE_DIR
set -euo pipefail
script="$1/tools/sanitizer/rerun_tracer_crashes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cat >"$scratch/bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$STUB_CALLS"
exit "$STUB_STATUS"
EOF
chmod +x "$scratch/bin/ctest"

PASSED='[  PASSED  ] 1 test.'
CRASH='Tracer caught signal 11: addr=0x0 pc=0x7f0 sp=0x7e0
==42==LeakSanitizer has encountered a fatal error.'
LEAK='==42==ERROR: LeakSanitizer: detected memory leaks'
OVERFLOW='==42==ERROR: AddressSanitizer: heap-buffer-overflow'
UB='game.cpp:10:5: runtime error: signed integer overflow'
ASSERTION='x.cpp:3: Failure
[  FAILED  ] 1 test.'

section() { # number name output
  printf '%s/9 Testing: %s\n%s/9 Test: %s\nOutput:\n%s\n<end of output>\nTest Failed.\n"%s" end time: now\n' \
    "$1" "$2" "$1" "$2" "$3" "$2"
}

failures=0
# name | failed tests (number:name, comma-separated) | stub ctest's status | expected status | rerun expected
check() {
  local what=$1 failed=$2 stubStatus=$3 expected=$4 rerun=$5 dir
  dir="$scratch/$what"
  mkdir -p "$dir/Testing/Temporary"
  cp "$scratch/log" "$dir/Testing/Temporary/LastTest.log"
  if [[ -n $failed ]]; then
    tr ',' '\n' <<<"$failed" >"$dir/Testing/Temporary/LastTestsFailed.log"
  fi
  local status=0
  STUB_CALLS="$dir/calls" STUB_STATUS=$stubStatus PATH="$scratch/bin:$PATH" \
    bash "$script" "$dir" >"$dir/out" 2>&1 || status=$?
  local called=no
  [[ -s $dir/calls ]] && grep -q -- '--rerun-failed' "$dir/calls" && called=yes
  local passed=no expectedPass=no
  ((status == 0)) && passed=yes
  ((expected == 0)) && expectedPass=yes
  if [[ $passed != "$expectedPass" || $called != "$rerun" ]]; then
    echo "FAIL: $what: status $status (expected $expected), rerun $called (expected $rerun)"
    sed 's/^/    /' "$dir/out"
    failures=$((failures + 1))
  fi
}

{
  section 1 Suite.Passes "$PASSED"
  section 2 Menu.TracerCrash "$PASSED
$CRASH"
  # The end of section 2's name: its own section, right after, is the one read.
  section 3 TracerCrash "$ASSERTION"
  section 4 Gl.Leaks "$PASSED
$LEAK
$CRASH"
  section 5 Gl.Overflows "$OVERFLOW"
  section 6 Unit.Asserts "$ASSERTION"
  section 7 Unit.Undefined "$UB
$CRASH"
  section 8 Gl.AlsoTracerCrash "$PASSED
$CRASH"
} >"$scratch/log"

check tracer-crash-alone 2:Menu.TracerCrash 0 0 yes
check two-tracer-crashes 2:Menu.TracerCrash,8:Gl.AlsoTracerCrash 0 0 yes
check tracer-crash-fails-again 2:Menu.TracerCrash 8 1 yes
check leak-report 4:Gl.Leaks 0 1 no
check asan-report 5:Gl.Overflows 0 1 no
check ubsan-report 7:Unit.Undefined 0 1 no
check assertion 6:Unit.Asserts 0 1 no
check crash-and-assertion 2:Menu.TracerCrash,6:Unit.Asserts 0 1 no
check namesake 3:TracerCrash 0 1 no
check nothing-recorded "" 0 1 no

if ((failures > 0)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
