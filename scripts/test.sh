#!/bin/sh
# Sets Sorvane up (packages, build), starts it once in a real X window
# under Xvfb, and runs every test: the plain build's suite, the whole suite
# again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for 30 seconds. Any failure or sanitizer report
# fails the run.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build="${SORVANE_BUILD_DIR:-build}"
./scripts/x11-check.sh "$build"
ctest --test-dir "$build" --output-on-failure -j2
./scripts/sanitize.sh
./scripts/fuzz.sh 30
