#!/bin/bash
# An X server that drives an output with a refresh rate and paints windows straight into it,
# as a physical screen under a window manager without a compositor (here Xorg's dummy driver,
# whose CRTC has a 60 Hz mode): every flash is mapped for the whole number of the server's
# frames nearest to Duration, so that every line of the screen shows it for that many frames.
# Duration 45 is nearest to three 60 Hz frames, 50 ms; by the clock it is 45.
# The first flash after Start is counted. Needs root, as Xorg with a configuration of its own
# does; ends with status 77 (skipped) without root or without the dummy driver.
#
#   scanout.sh KUVO MAPWATCH
source "$(dirname "$0")/lib.sh"
mapwatch=$(realpath "$2")
xorg=/usr/lib/xorg/Xorg
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "Xorg with a configuration of its own runs only as root"
[ -x "$xorg" ] && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] || skip "no Xorg with the dummy driver"

# No input device of the machine's and no virtual console: the server is a seat of its own.
cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1280x1024" 109.00 1280 1368 1496 1712 1024 1027 1034 1063 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024"
  EndSubSection
EndSection
EOF
# The watcher takes the time of each map and unmap as it reads the event: kept waiting for a
# processor on a busy machine, it would count the program's flash short or long by as much. So
# would the X server that maps and unmaps the window and sends the events, kept waiting as long
# (1 and 2 ms behind other programs' shells, where the program had asked in time). Both run at
# a real-time priority where they may have one; the server's helpers (xkbcomp) do not.
priority=()
chrt -f 10 true 2>/dev/null && priority=(chrt -f -R 10)
"${priority[@]}" "$xorg" -displayfd 5 -seat kuvo-test -config "$work/xorg.conf" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" 5>"$work/display" 2>/dev/null &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xorg did not start: $(tail -n5 "$work/xorg.log")"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
start_desktop openbox || fail "openbox did not start"

start_kuvo
wait_focused KUVO
key Return
wait_focused Quorvane
type_text "Hello"
duration=45
set_timing 1 "$duration"
flashes=6
"${priority[@]}" "$mapwatch" fScreen "$flashes" >"$work/shown" 2>"$work/mapwatch.err" &
pids+=($!)
watch_pid=$!
wait_for 10 test -s "$work/shown" || fail "no flash window: $(cat "$work/mapwatch.err")"
key Tab Return
wait "$watch_pid" || fail "not all $flashes flashes were shown: $(cat "$work/mapwatch.err")"
no_sanitizer_report "$work/kuvo.log"

shown=$(grep -v '^#' "$work/shown" | cut -d' ' -f1 | tr '\n' ' ')
echo "Duration $duration on a 60 Hz output: mapped for $shown ms"
# Three frames of the server's clock, the first flash's too: it measured the period over a
# few frames before its map. The watcher's events come a millisecond late on a busy machine.
awk '$1 < 50 - 2 || $1 > 50 + 2 { bad = 1 } END { exit bad }' < <(tr ' ' '\n' <<<"$shown" | grep .) \
    || fail "the flashes were mapped for $shown ms, not three frames of 60 Hz (50 ms)"
echo PASS
