#!/bin/bash
# Starts KUVO with a small message list, picks an entry, adds the typed message (and is refused
# the second time), deletes one entry, edits another, exits, and compares the written
# messages.txt byte for byte.
source "$(dirname "$0")/lib.sh"
start_x
printf 'SaveSettings=false\r\n' >"$work/dreb.ini"
# "Date" goes last in every locale, C.UTF-8 included: the order ignores letter case.
printf 'banana\r\napple\r\nDate\r\ncherry\n' >"$work/messages.txt"
start_kuvo

# The Messages window's list starts at 8,8 with 13-pixel rows; its buttons stand at x 336.
entry() { click_at Messages 40 $((8 + 2 + 6 + 13 * $1)); }
button() {
    case $1 in delete) y=60 ;; edit) y=92 ;; exit) y=132 ;; esac
    click_at Messages 373 "$y"
}

wait_focused Quorvane
key alt+m
wait_focused Messages
entry 0                            # "apple"
key Return
wait_focused Quorvane
type_text " pie"
# The first Alt+A adds "apple pie"; a shortcut clicks at once, so the next one, handled after
# it, is refused with a box.
key alt+a alt+a
wait_for 5 visible_window KUVO || fail "adding the same message twice was not refused"
key Return
wait_focused Quorvane

key alt+m
wait_focused Messages
entry 0
button delete                      # "apple"
entry 0
button edit                        # "apple pie", now the first
wait_focused "Edit message"
key ctrl+a
type_text "zebra"
key Return
wait_focused Messages
button exit
wait_focused Quorvane
key alt+e
wait_exit

expected=$(printf 'zebra\r\nbanana\r\ncherry\r\nDate\r\n' | od -c)
actual=$(od -c <"$work/messages.txt")
[ "$actual" = "$expected" ] || fail "messages.txt is
$actual
expected
$expected"
grep -q 'SaveSettings=false' "$work/dreb.ini" && ! grep -q Message "$work/dreb.ini" \
    || fail "the settings file was written with save-on-exit off"
echo PASS
