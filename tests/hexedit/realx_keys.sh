#!/bin/sh
# Sends key presses from a real X server to the hex editor control and
# checks what the control made of them: the bookmark keys (Ctrl+Shift+digit,
# Ctrl+digit) recognised by the digit row's physical keys, the keypad never
# taken for them, and the moves around them.
#
# Usage: realx_keys.sh PROBE, where PROBE is the realx_keyprobe program.
# Starts its own X server (Xvfb, US keyboard layout) through xvfb-run.
set -eu

probe=$1

if [ -z "${REALX_KEYS_INNER:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
    done
    REALX_KEYS_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
log=$work/log
probe_pid=
cleanup() {
    if [ -n "$probe_pid" ] && kill -0 "$probe_pid" 2>/dev/null; then
        kill "$probe_pid"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$probe" >"$log" 2>"$work/stderr" &
probe_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^sorvane keyprobe$' | head -n 1) || true
if [ -z "$window" ]; then
    echo "FAIL: the probe's window did not appear" >&2
    cat "$work/stderr" >&2
    exit 1
fi
xdotool windowfocus --sync "$window"

waited=0
until grep -q '^ready ' "$log"; do
    waited=$((waited + 1))
    if [ "$waited" -gt 100 ]; then
        echo "FAIL: the control did not get the keyboard focus" >&2
        exit 1
    fi
    sleep 0.1
done

# 256 bytes, 16 per row; the cursor starts on byte 0's first hex digit.
xdotool key --delay 40 \
    Down Down Right Right \
    ctrl+shift+3 ctrl+End ctrl+3 ctrl+shift+3 ctrl+Home ctrl+3 \
    Tab ctrl+shift+0 ctrl+End ctrl+0 ctrl+shift+9 ctrl+End ctrl+KP_0 ctrl+KP_9 \
    Escape

waited=0
while kill -0 "$probe_pid" 2>/dev/null; do
    waited=$((waited + 1))
    if [ "$waited" -gt 100 ]; then
        echo "FAIL: the probe did not end on Escape" >&2
        exit 1
    fi
    sleep 0.1
done
probe_pid=

# xdotool toggles Num Lock around keypad digits; those presses are no part
# of the check.
grep -v '^key=144 ' "$log" >"$work/actual"

cat >"$work/expected" <<'LINES'
ready cell=0h1 bm= mod=0
key=40 shift=- cell=16h1 bm= mod=0
key=40 shift=- cell=32h1 bm= mod=0
key=39 shift=- cell=32h2 bm= mod=0
key=39 shift=- cell=33h1 bm= mod=0
key=51 shift=SC cell=33h1 bm=3=33h mod=0
key=35 shift=C cell=255h1 bm=3=33h mod=0
key=51 shift=C cell=33h1 bm=3=33h mod=0
key=51 shift=SC cell=33h1 bm= mod=0
key=36 shift=C cell=0h1 bm= mod=0
key=51 shift=C cell=0h1 bm= mod=0
key=9 shift=- cell=0c bm= mod=0
key=48 shift=SC cell=0c bm=0=0c mod=0
key=35 shift=C cell=255c bm=0=0c mod=0
key=48 shift=C cell=0c bm=0=0c mod=0
key=57 shift=SC cell=0c bm=0=0c,9=0c mod=0
key=35 shift=C cell=255c bm=0=0c,9=0c mod=0
key=96 shift=C cell=255c bm=0=0c,9=0c mod=0
key=105 shift=C cell=255c bm=0=0c,9=0c mod=0
key=27 shift=- cell=255c bm=0=0c,9=0c mod=0
LINES

if ! diff -u "$work/expected" "$work/actual"; then
    echo "FAIL: the control's state after the keys differs (- expected, + actual)" >&2
    exit 1
fi
echo "PASS: real X key events"
