#!/bin/sh
# Starts a copy of the built program in a real X window under Xvfb and
# checks that its window appears at the stored height (under its menu bar),
# at least as wide as the stored width (wider when a whole row of the
# control needs it), and that it creates sorvane.ini beside itself with the defaults. Leaves a
# screenshot in BUILD_DIR/x11-check.png.
# Usage: scripts/x11-check.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
if [ -z "${SORVANE_UNDER_XVFB:-}" ]; then
    exec env SORVANE_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "x11 check FAILED: $*" >&2; exit 1; }

cp "$build/main/sorvane" "$work/sorvane"
env -u XDG_CURRENT_DESKTOP QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" "$work/sorvane" &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -n 1) || fail "no window named Sorvane"
size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
width=${size%x*}
height=${size#*x}
# The stored 688x453 under the menu bar (one line of the menu font), widened
# to the row's width when the font needs it.
[ "$height" -gt 453 ] && [ "$height" -le 517 ] && [ "$width" -ge 688 ] ||
    fail "window size is $size, not 453 high under a menu bar and at least 688 wide"

expected=$(printf '[Sorvane]\n'; for pair in 1:0:9 2:11:12 3:14:31 4:127:255 5:0:0 6:0:0 7:0:0 8:0:0 9:0:0 10:0:0; do
    IFS=: read -r n start end <<RANGE
$pair
RANGE
    printf 'Range%sStart=%s\nRange%sEnd=%s\n' "$n" "$start" "$n" "$end"
done)
[ -f "$work/sorvane.ini" ] || fail "sorvane.ini was not created beside the executable"
# The marked ranges come first, in order; the default substitutions follow.
[ "$(sed -n '1,21p' "$work/sorvane.ini")" = "$expected" ] || fail "sorvane.ini does not hold the defaults in order"
grep -qx '\[Substitutions\]' "$work/sorvane.ini" || fail "sorvane.ini has no [Substitutions] section"

sleep 1
if command -v import >/dev/null 2>&1; then
    import -window root "$build/x11-check.png" || true
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
echo "x11 check passed: window $size shown, sorvane.ini written with the defaults"
