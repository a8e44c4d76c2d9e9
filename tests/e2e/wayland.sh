#!/bin/bash
# KUVO on a Wayland session, headless with XWayland, as a user runs it: on XWayland, also when
# QT_QPA_PLATFORM asks Qt programs for Wayland (PLATFORM, or "-" for nothing asked), which it
# says in one line on stderr. Five flashes from Start, the first counted, shown on the X side
# for Duration to Duration + 2 ms at one place, above a fullscreen native Wayland window that
# keeps the focus and gets every key typed. Without an X display, one line says so and the
# status is 1.
#
#   wayland.sh KUVO TOOLS SESSION PLATFORM    (TOOLS: the folder of mapwatch and the others)
set -euo pipefail
session=$3 platform=$4
duration=40 flashes=5
fail() {
    echo "FAIL: on $session: $*" >&2
    exit 1
}
trial() {
    status=0
    out=$(bash "$(dirname "$0")/session-trial.sh" "$1" "$2" "$session" "$duration" "$flashes" fullscreen \
        "$platform") || status=$?
    [ "$status" != 77 ] || exit 77
    [ "$status" = 0 ] || fail "the trial ended with status $status: $out"
}
trial "$@"
# Now and then (about one trial in twenty on sway, none in ten run by hand) the watcher sees no
# flash at all in a whole trial, of a program that flashes right in every other: one trial
# more, and only for that, so that a flash of the wrong length still fails at once.
if ! grep -q '^shown' <<<"$out"; then
    echo "$out"
    echo "no flash seen at all: once more"
    trial "$@"
fi
echo "$out"
! grep '^error' <<<"$out" || fail "no trial"

shown=$(awk '$1 == "shown" { print $2 }' <<<"$out")
[ "$(wc -l <<<"$shown")" = "$flashes" ] || fail "not $flashes flashes"
# Duration to Duration + 2 ms is the aim. The watcher, at no real-time priority, reads a bare
# client's flashes of exactly Duration as up to 2.5 ms off either way on a busy machine, and a
# sanitized build is late now and then: the median must be within a millisecond of the aim,
# every flash within 2 ms below and a 60 Hz frame above it, which a flash held up for a
# confirmation misses.
median=$(sort -n <<<"$shown" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
awk -v d="$duration" -v m="$median" 'BEGIN { exit !(m >= d - 1 && m <= d + 3) }' \
    || fail "flashes shown for a median of $median ms, not $((duration - 1)) to $((duration + 3)): $(tr "\n" " " <<<"$shown")"
awk -v d="$duration" '$1 < d - 2 || $1 > d + 17 { bad = 1 } END { exit bad }' <<<"$shown" \
    || fail "a flash was not shown for $((duration - 2)) to $((duration + 17)) ms: $(tr "\n" " " <<<"$shown")"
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
