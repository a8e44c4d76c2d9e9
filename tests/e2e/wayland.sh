#!/bin/bash
# On a Wayland session (a live compositor in WAYLAND_DISPLAY, qt6-wayland installed) KUVO runs
# on XWayland, the X display in DISPLAY; without any X display it says so and ends with status 1.
source "$(dirname "$0")/lib.sh"
# openbox on Xvfb, and a headless weston in WAYLAND_DISPLAY.
start_x "" weston
unset QT_QPA_PLATFORM
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] \
    || fail "qt6-wayland is not installed: this test would prove nothing"

start_kuvo
wait_focused KUVO
key Return
wait_focused Quorvane
key alt+e
wait_exit

status=0
(cd "$work" && env -u DISPLAY "$kuvo") >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
[ "$status" -eq 1 ] || fail "without an X display kuvo ended with status $status: $(cat "$work/nodisplay.err")"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] && grep -q "X11 display" "$work/nodisplay.err" \
    && grep -q XWayland "$work/nodisplay.err" || fail "not one clear line: $(cat "$work/nodisplay.err")"
[ ! -s "$work/nodisplay.out" ] || fail "output on stdout: $(cat "$work/nodisplay.out")"
echo PASS
