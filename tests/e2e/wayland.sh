#!/bin/bash
# KUVO on a Wayland session, headless with XWayland, as a user runs it: on XWayland, also when
# QT_QPA_PLATFORM asks Qt programs for Wayland (PLATFORM, or "-" for nothing asked), which it
# says in one line on stderr. Five flashes from Start, the first counted, at one place, above a
# fullscreen native Wayland window that keeps the focus and gets every key typed. The flash
# follows the compositor's frames: where the compositor's screen is recorded (sway), each shows
# the whole number of frames nearest to Duration, at 40 and at 100 ms; elsewhere it is up on
# the X side for those frames and at most the three frames the compositor takes to show it.
# Without an X display, one line says so and the status is 1.
#
#   wayland.sh KUVO TOOLS SESSION PLATFORM    (TOOLS: the folder of mapwatch and the others)
set -euo pipefail
source "$(dirname "$0")/sessions.sh"
session=$3 platform=$4
flashes=5
fail() {
    echo "FAIL: on $session: $*" >&2
    exit 1
}
record=""
durations=40
if [[ $session = sway* ]]; then
    record=record durations="40 100"
fi
need_session "$session" $record
trial() {
    status=0
    out=$(bash "$(dirname "$0")/session-trial.sh" "$1" "$2" "$session" "$duration" "$flashes" fullscreen \
        "$platform" $record) || status=$?
    [ "$status" != 77 ] || exit 77
    [ "$status" = 0 ] || fail "the trial ended with status $status: $out"
}
for duration in $durations; do
    trial "$@"
    echo "$out"
    ! grep '^error' <<<"$out" || fail "no trial"

    shown=$(awk '$1 == "shown" { print $2 }' <<<"$out")
    [ "$(wc -l <<<"$shown")" = "$flashes" ] || fail "not $flashes flashes"
    if [ -n "$record" ]; then
        recorded=$(awk '$1 == "recorded" { print $3, $4, $5, $6, $7 }' <<<"$out")
        [ "$(grep -c . <<<"$recorded")" = "$flashes" ] || fail "not $flashes flashes in the recording: $out"
        # Every flash shows the compositor's frames that KUVO's count asks for, replayed from the
        # recording: the whole number nearest to Duration at the frame period it had measured
        # when it ended the flash, as sway painted the frames (late on a busy machine, for a
        # second or so); near the half frame, either of the two whole numbers its measure may
        # have come to. The recorder, which is the judge, drops a frame of the compositor's now
        # and then when it falls behind: a flash with a frame dropped around it is not judged,
        # and most must be.
        frame=$(awk '$1 == "frame" { print $2 }' <<<"$out")
        judged=$(awk -v f="$frame" '$2 < 1.5 * f { print $1, $4, $5 }' <<<"$recorded")
        [ "$(grep -c . <<<"$judged")" -gt $((flashes / 2)) ] \
            || fail "the recorder dropped frames around most flashes: $(tr "\n" " " <<<"$recorded")"
        awk '$1 < $2 || $1 > $3 { bad = 1 } END { exit bad }' <<<"$judged" \
            || fail "at $duration ms, flashes of $(awk '{ print $1 }' <<<"$judged" | tr "\n" " ")frames, not \
$(awk '{ print $2 == $3 ? $2 : $2 "-" $3 }' <<<"$judged" | tr "\n" " ")(all, frames, widest step, period and \
count: $(tr "\n" " " <<<"$recorded"))"
    else
        # From the map the compositor takes up to three frames of 60 Hz to show a window (a
        # new one, the first time, two), which the flash's own frames follow.
        want=$(awk -v d="$duration" 'BEGIN { n = int(d / 16.667 + 0.5); print n < 1 ? 1 : n }')
        awk -v n="$want" '$1 < (n - 0.5) * 16.667 || $1 > (n + 3) * 16.667 { bad = 1 } END { exit bad }' \
            <<<"$shown" || fail "a flash was not up for $want frames and at most three more: $(tr "\n" " " <<<"$shown")"
    fi
    [ "$(awk '$1 == "shown" { print $3, $4 }' <<<"$out" | sort -u | wc -l)" = 1 ] || fail "the flash moved"
    ! awk '$1 == "shown" && $7 != 0 { bad = 1 } END { exit !bad }' <<<"$out" \
        || fail "a flash took the X input focus"
    grep -qx "focus-out 0" <<<"$out" || fail "the native window lost the focus"
    if grep -q '^typed' <<<"$out"; then
        [ "$(awk '$1 == "typed" { print $2 }' <<<"$out")" = "$(awk '$1 == "received" { print $2 }' <<<"$out")" ] \
            || fail "keys typed into the native window were lost"
    fi

    if grep -qE "^stderr.*(runtime error|Sanitizer)" <<<"$out"; then
        fail "sanitizer report above"
    fi
done

notices=$(grep -c '^stderr.*QT_QPA_PLATFORM' <<<"$out" || true)
if [ "$platform" = - ]; then
    [ "$notices" = 0 ] || fail "a notice about QT_QPA_PLATFORM, which was not set"
else
    [ "$notices" = 1 ] && grep -q "^stderr.*QT_QPA_PLATFORM=$platform " <<<"$out" \
        || fail "not one line on stderr for QT_QPA_PLATFORM=$platform"
fi

read -r _ nodisplay lines bytes message <<<"$(grep '^nodisplay' <<<"$out")"
[ "$nodisplay" = 1 ] || fail "without an X display kuvo ended with status $nodisplay: $message"
[ "$lines" = 1 ] && grep -q "X11 display" <<<"$message" && grep -q XWayland <<<"$message" \
    || fail "without an X display, not one clear line: $message"
[ "$bytes" = 0 ] || fail "without an X display, output on stdout"
echo PASS
