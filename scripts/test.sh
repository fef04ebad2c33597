#!/bin/sh
# Sets Sorvane up (packages, build), starts it once in a real X window
# under Xvfb, and runs every test; then builds it again under the sanitizers
# (scripts/sanitize.sh) and runs every test there, and runs each fuzz
# target for 30 seconds (scripts/fuzz.sh).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build="${SORVANE_BUILD_DIR:-build}"
./scripts/x11-check.sh "$build"
ctest --test-dir "$build" --output-on-failure -j2
./scripts/sanitize.sh
./scripts/fuzz.sh 30
