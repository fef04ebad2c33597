#!/bin/sh
# Runs the fuzz targets built by scripts/sanitize.sh, each for SECONDS
# (default 30), starting from its seed corpus in tests/fuzz/corpus. A crash,
# a hang (an input taking over 10 s), a leak or any sanitizer report fails
# the run; the input that caused it is kept in build-sanitize/fuzz-findings.
# New inputs found go to a scratch folder, not into the repository.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   targets: inifile offsetformat numbers storedvalues substitutions utf8split goto
#            options cliblocks (default: all)
# A longer run of one target: scripts/fuzz.sh 3600 inifile
set -eu
cd "$(dirname "$0")/.."
build="${SORVANE_SANITIZE_DIR:-build-sanitize}"
. ./scripts/sanitizer-env.sh
seconds="${1:-30}"
[ $# -gt 0 ] && shift
targets="${*:-inifile offsetformat numbers storedvalues substitutions utf8split goto options cliblocks}"

findings="$build/fuzz-findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen

for target in $targets; do
    mkdir -p "$scratch/$target"
    log="$scratch/$target.log"
    if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$scratch/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "fuzz $target FAILED (input kept in $findings)" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: $runs inputs in ${seconds} s, no finding"
done
