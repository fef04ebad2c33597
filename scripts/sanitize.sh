#!/bin/sh
# Builds Sorvane with AddressSanitizer (and its leak checker),
# UndefinedBehaviorSanitizer and libFuzzer instrumentation, with clang-14,
# in build-sanitize (or $SORVANE_SANITIZE_DIR), and runs every test there
# except realx_keys. Any sanitizer report fails the test that meets it.
# Usage: scripts/sanitize.sh   (after scripts/setup.sh)
set -eu
cd "$(dirname "$0")/.."
build="${SORVANE_SANITIZE_DIR:-build-sanitize}"
. ./scripts/sanitizer-env.sh

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_FUZZ=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j2 -E '^realx_keys$'
