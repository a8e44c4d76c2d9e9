#!/bin/bash
# Starts KUVO with a small message list, picks an entry, adds the typed message (and is refused
# the second time), deletes one entry, edits another; a click beside the entries or a
# Ctrl+click leaves the selected one, Down after a delete goes on from there, an entry with a
# line separator is picked whole; exits, and compares the written messages.txt byte for byte.
# The Messages window and the edit dialog are dialogs without a taskbar entry, and minimised
# they take the main window with them. Under openbox, or the desktop named after the program.
source "$(dirname "$0")/lib.sh"
start_x "" "${2:-openbox}"
printf 'SaveSettings=false\r\n' >"$work/dreb.ini"
# "Date" goes before "zz top" in every locale, C.UTF-8 included: the order ignores letter case.
# "zz top" holds a line separator.
printf 'banana\r\napple\r\nDate\r\nzz\xe2\x80\xa8top\r\ncherry\n' >"$work/messages.txt"
start_kuvo

# The Messages window's list starts at 8,8 with 13-pixel rows; its buttons stand at x 336.
entry() { click_at Messages 40 $((8 + 2 + 6 + 13 * $1)); }
# Below the last of the entries.
beside=$((8 + 2 + 6 + 13 * 7))
button() {
    case $1 in delete) y=60 ;; edit) y=92 ;; exit) y=132 ;; esac
    click_at Messages 373 "$y"
}

wait_focused Quorvane
main=$(visible_window Quorvane)
key alt+m
wait_focused Messages
dialog_of Messages "$main"
one_taskbar_entry "$main"
# Minimised, it takes the main window down with it, and comes back with it from the
# program's taskbar button.
xdotool windowminimize "$(visible_window Messages)"
iconic() { xprop -id "$main" WM_STATE | grep -q 'window state: Iconic'; }
wait_for 5 iconic || fail "the main window stayed up with its Messages window minimised"
xdotool windowactivate "$main" 2>/dev/null || true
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
dialog_of "Edit message" "$(visible_window Messages)"
one_taskbar_entry "$main"
key ctrl+a
type_text "zebra"
key Return
wait_focused Messages

# The list keeps its one selected entry: a double-click beside the entries picks it.
list=$(visible_window Messages)
entry 1                            # "banana"
click_at Messages 40 "$beside"
xdotool mousemove --window "$list" 40 $((8 + 2 + 6 + 13)) keydown ctrl click 1 keyup ctrl
xdotool mousemove --window "$list" 40 "$beside" click --repeat 2 --delay 60 1
wait_focused Quorvane

# Delete leaves the place where it was: Down, back in the list (Edit, then the list, after
# Delete), picks the entry that took the deleted one's place.
key alt+m
wait_focused Messages
entry 2                            # "cherry"
button delete
key Tab Tab Down                   # "Date"
button delete
entry 2                            # "zz top"
key Return
wait_focused Quorvane
# Picked whole, it is in the list already.
key alt+a
wait_for 5 visible_window KUVO || fail "the entry with a line separator was not picked whole"
key Return
wait_focused Quorvane
key alt+e
wait_exit

expected=$(printf 'zebra\r\nbanana\r\nzz\xe2\x80\xa8top\r\n' | od -c)
actual=$(od -c <"$work/messages.txt")
[ "$actual" = "$expected" ] || fail "messages.txt is
$actual
expected
$expected"
grep -q 'SaveSettings=false' "$work/dreb.ini" && ! grep -q Message "$work/dreb.ini" \
    || fail "the settings file was written with save-on-exit off"
echo PASS
