#!/bin/bash
# On a Wayland session (a live compositor in WAYLAND_DISPLAY, qt6-wayland installed) KUVO runs
# on XWayland, the X display in DISPLAY; without any X display it says so and ends with status 1.
source "$(dirname "$0")/lib.sh"
start_x
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=kuvo-wayland
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$work/weston.log")"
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
