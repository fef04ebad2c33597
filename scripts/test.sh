#!/bin/sh
# Sets Sorvane up (packages, build), starts it once in a real X window
# under Xvfb, and runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build="${SORVANE_BUILD_DIR:-build}"
./scripts/x11-check.sh "$build"
ctest --test-dir "$build" --output-on-failure -j2
