#!/bin/sh
# Sets Sorvane up (packages, build) and starts it.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec "${SORVANE_BUILD_DIR:-build}/main/sorvane"
