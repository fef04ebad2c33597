#!/bin/sh
# Installs what Sorvane needs on Debian 12 (as root, or through sudo),
# then configures and builds it in ./build (or $SORVANE_BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."

# gdb holds a --fix at a chosen moment in the command-line tests; git runs
# --staged and the README's pre-commit hook in them, and python3-jsonschema
# validates the SARIF report against SARIF's schema, and pre-commit runs
# .pre-commit-hooks.yaml. libeditorconfig-dev
# reads .editorconfig files for the settings. neovim is the real editor that
# the language server's test runs as a client.
# clang-14 and libclang-rt-14-dev (libFuzzer and the sanitizer runtimes)
# build the checked build of scripts/sanitize.sh and the fuzz targets.
PACKAGES="cmake g++ ninja-build qt6-base-dev libicu-dev fonts-liberation xvfb xauth xdotool imagemagick clang-14 libclang-rt-14-dev gdb git python3-jsonschema pre-commit libeditorconfig-dev neovim"
# The benchmark's reference for walking a tree (sorvane-bench tree).
PACKAGES="$PACKAGES ripgrep"
# Real text in many scripts for the tests of the UTF-8 rules: Unicode's emoji
# test file, the locale data of many languages, spelling dictionaries.
PACKAGES="$PACKAGES unicode-data unicode-cldr-core myspell-fa hunspell-ar hunspell-he hunspell-hi hunspell-bn hunspell-ml hunspell-si hunspell-th hunspell-lo"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "Installing:$missing"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
    # shellcheck disable=SC2086 # one word per package
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

build="${SORVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
