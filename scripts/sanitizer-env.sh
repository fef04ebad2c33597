# Sourced by the scripts that run sanitized programs: every report ends the
# program with a failure; leaks of the third-party libraries named in
# tests/lsan.supp are not ours and are suppressed.
root=$(pwd)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
