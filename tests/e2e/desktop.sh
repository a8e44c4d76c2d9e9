#!/bin/bash
# Five flashes on one desktop, watched from Xvfb's frame buffer while another program's window
# (fullscreen when asked) has the focus and is typed into: every flash shows its text above
# it for nine tenths of its Duration at least (a compositor may take the text off a frame
# early), the focus never moves and every key arrives.
#
#   desktop.sh KUVO FLASHPROBE DESKTOP plain|fullscreen
source "$(dirname "$0")/lib.sh"
flashprobe=$(realpath "$2")
desktop=$3
fullscreen=$4
flashes=5
unset QT_QPA_PLATFORM
mkdir "$work/fb"
start_x "$work/fb" "$desktop"

duration=40
try_flashes "$kuvo" "$duration" "$flashes" "$fullscreen" "$work/fb/Xvfb_screen0" "$work/trial" \
    || fail "on $desktop: $(cat "$work/trial/flashes" 2>/dev/null)"
no_sanitizer_report "$work/trial/kuvo.log"
read -r min median max blank lost focus places _ <<<"$(flash_summary "$work/trial" "$flashes")"
echo "$desktop, $fullscreen: text on screen $min / $median / $max ms, $blank of $flashes without text," \
    "$lost keys lost, focus taken: $focus, $places places"
[ "$blank" = 0 ] || fail "$blank of $flashes flashes showed no text on $desktop: $(cat "$work/trial/flashes")"
awk "BEGIN { exit !($min >= 0.9 * $duration) }" || fail "a flash showed its text for only $min ms of $duration"
[ "$focus" = no ] || fail "a flash took the focus from the other window on $desktop"
[ "$lost" = 0 ] || fail "$lost of $(cat "$work/trial/typed") keys typed into the other window were lost"
[ "$places" = 1 ] || fail "the flash was shown at $places places"
echo PASS
