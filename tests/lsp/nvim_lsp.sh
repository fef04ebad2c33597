#!/bin/sh
# Runs nvim_lsp.lua in a headless Neovim against `sorvane --lsp` on a small
# Python file with a no-break space and a right-to-left override, and
# checks what Neovim received. Usage: nvim_lsp.sh SORVANE LUA. Exits 77
# (ctest's skip) when nvim is not installed.
set -eu
sorvane="$1"
script="$2"
if ! command -v nvim >/dev/null 2>&1; then
    echo "nvim is not installed: skipped"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/config"
ln -s "$sorvane" "$dir/bin/sorvane"
# Line 1: x = "a<U+00A0>b"; line 2: a comment with U+202E.
printf 'x = "a\302\240b"\n# \342\200\256 reversed\n' > "$dir/sample.py"
cd "$dir"
PATH="$dir/bin:$PATH" XDG_CONFIG_HOME="$dir/config" HOME="$dir" SORVANE_FILE="$dir/sample.py" \
    timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $script" > "$dir/out.txt" 2> "$dir/err.txt" || {
    echo "nvim failed"; cat "$dir/out.txt" "$dir/err.txt"; exit 1; }
cat "$dir/out.txt"
expect() {
    grep -qxF "$1" "$dir/out.txt" || { echo "missing: $1"; exit 1; }
}
# Neovim keeps columns in bytes: it has turned the server's UTF-16 ranges
# (0:6-7 and 1:2-3) into the bytes of the characters.
expect 'before 0:6-8 sorvane spaces U+00A0 NO-BREAK SPACE'
expect 'before 1:2-5 sorvane bidi unterminated U+202E RIGHT-TO-LEFT OVERRIDE'
expect 'before count 2'
expect 'action Replace U+00A0 NO-BREAK SPACE with " "'
expect 'after 1:2-5 sorvane bidi unterminated U+202E RIGHT-TO-LEFT OVERRIDE'
expect 'after count 1'
expect 'line x = "a b"'
echo "nvim_lsp: passed"
