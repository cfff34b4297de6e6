# Options for running the AddressSanitizer + UndefinedBehaviorSanitizer build
# (cmake -DZORBLAX_SANITIZE=ON): source this file before ctest or the game.
# Any report ends the process with a failure status; leaks are checked at exit.
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
unset sanitizer_dir
