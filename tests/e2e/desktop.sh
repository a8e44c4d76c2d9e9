#!/bin/bash
# Five flashes on one desktop, the first after Start among them, watched from Xvfb's frame
# buffer while another program's window (fullscreen when asked) has the focus and is typed
# into: every flash shows its text above it for its Duration (where a compositor paints the
# screen, to within half a 60 Hz frame; where it paints on a 60 Hz clock, two whole frames, the
# first flash's too), never shows the window without its text for longer than
# a 60 Hz frame where a compositor paints it, the focus never moves and every key arrives. The
# bounds leave room for a machine busy with other tests; the benchmark holds the flash to its
# finer targets. LIBRARY, when given, is preloaded into the program.
#
#   desktop.sh KUVO FLASHPROBE DESKTOP plain|fullscreen [LIBRARY]
source "$(dirname "$0")/lib.sh"
flashprobe=$(realpath "$2")
desktop=$3
fullscreen=$4
[ -n "${5:-}" ] && export KUVO_PRELOAD=$5
flashes=5
# The probe looks at the pixels every 0.2 ms and takes the time of what it sees then: on a busy
# machine, kept waiting for a processor, it sees a flash end only when it looks next, some
# milliseconds late. A real-time priority, where it may have one, keeps its looks that close,
# as in the benchmark.
probe_priority=""
chrt -f 10 true 2>/dev/null && probe_priority="chrt -f 10"
# Where the compositor paints on a 60 Hz clock, more: a flash a frame off comes at random.
desktop_frame_clocked "$desktop" && flashes=8
unset QT_QPA_PLATFORM
mkdir "$work/fb"
start_x "$work/fb" "$desktop"
# A compositor that paints on Xvfb's frame clock shows a change as punctually as Xvfb's frame
# timer goes off and the compositor gets to paint: on a machine busy with other tests both are
# kept waiting by milliseconds, and a flash of two whole frames was on the screen for 28.9 ms.
# Where the machine grants it, the two run at a real-time priority, as the probe does, so that
# the frames keep to their grid and the flash is judged on its count of them.
if desktop_frame_clocked "$desktop" && [ -n "$probe_priority" ]; then
    chrt -a -f -p 10 "$xvfb_pid" >/dev/null
    chrt -a -f -p 10 "$desktop_pid" >/dev/null
fi

duration=40
try_flashes "$kuvo" "$duration" "$flashes" "$fullscreen" "$work/fb/Xvfb_screen0" "$work/trial" \
    || fail "on $desktop: $(cat "$work/trial/flashes" 2>/dev/null)"
no_sanitizer_report "$work/trial/kuvo.log"
read -r min median max blank lost focus places _ black <<<"$(flash_summary "$work/trial" "$flashes")"
echo "$desktop, $fullscreen: text on screen $min / $median / $max ms, $blank of $flashes without text," \
    "$lost keys lost, focus taken: $focus, $places places, the window without its text for up to $black ms"
[ "$blank" = 0 ] || fail "$blank of $flashes flashes showed no text on $desktop: $(cat "$work/trial/flashes")"
if desktop_frame_clocked "$desktop"; then
    # Two whole frames, not one nor three, the first flash after Start as every other: nearer
    # two than a quarter of a frame. The frames themselves do not keep closer to their grid than
    # that: Xvfb fires its frame timers on whole milliseconds, up to one early, and late by what
    # a busy machine keeps it waiting (a bare client that maps and unmaps on Present's reports,
    # two frames apart, was on the screen for 32.0 to 34.7 ms, and Present's own reports of
    # those frames were 31.4 to 34.2 ms apart).
    frames=$(grep -v '^#' "$work/trial/flashes" | awk '$5 == 0 { print $2 }')
    awk '$1 < 33.33 - 4.17 || $1 > 33.33 + 4.17 { bad = 1 } END { exit bad }' <<<"$frames" \
        || fail "not two frames of 60 Hz each: $(tr "\n" " " <<<"$frames")"
    low=29.16 high=37.5
elif desktop_composited "$desktop"; then
    low=$((duration - 9)) high=$((duration + 9))
    awk "BEGIN { exit !($black <= 16) }" || fail "a flash showed the window without its text for $black ms"
    # A busy machine makes one flash long or short, not most of them: these compositors paint
    # as soon as a window changes, so a median off Duration is the program's timing (two
    # frames, 33 ms, of a clock the screen does not follow, where its screen was not read).
    awk "BEGIN { exit !($median >= $duration - 4 && $median <= $duration + 4) }" \
        || fail "the text was on screen for a median of $median ms, not $((duration - 4)) to $((duration + 4)): $(cat "$work/trial/flashes")"
else
    low=$((duration - 5)) high=$((duration + 5))
fi
awk "BEGIN { exit !($min >= $low && $max <= $high) }" \
    || fail "the text was on screen for $min to $max ms, not $low to $high: $(cat "$work/trial/flashes")"
[ "$focus" = no ] || fail "a flash took the focus from the other window on $desktop"
[ "$lost" = 0 ] || fail "$lost of $(cat "$work/trial/typed") keys typed into the other window were lost"
[ "$places" = 1 ] || fail "the flash was shown at $places places"
echo PASS
