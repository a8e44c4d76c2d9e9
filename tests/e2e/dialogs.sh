#!/bin/bash
# Starts KUVO in an empty folder and goes through the dialogs with real keys: every window's
# frame is centred on the screen, boxes are transient for the window they come from; values
# refused by the settings dialog stay for mending; edit boxes select their text when they get
# the focus; Enter with Shift on a focused Start does not start; Alt chords type nothing into
# the message, and one that clicks a button does so before the key after it. The program has
# one taskbar entry, the main window's; dialogs and boxes are fixed in size and offer no
# minimise or maximise, except those laid out with a sizeable border. Under openbox, or the
# desktop named after the program (icewm, whose taskbar lists every window not left off it).
source "$(dirname "$0")/lib.sh"
start_x "" "${2:-openbox}"
start_kuvo

# Fails unless the window's outer frame, as the window manager reports it, is centred to a
# pixel on the 1280x1024 screen, less what the desktop keeps for itself (icewm's taskbar).
frame_centred() {
    local id
    id=$(visible_window "$1") || fail "no window \"$1\""
    client_geometry "$id"
    local extents left right top bottom
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    read -r left right top bottom <<<"$extents"
    [ -n "$bottom" ] || fail "\"$1\" has no _NET_FRAME_EXTENTS"
    local x=$((X - left)) y=$((Y - top)) w=$((WIDTH + left + right)) h=$((HEIGHT + top + bottom))
    echo "\"$1\": frame ${w}x${h} at $x,$y"
    local area ax ay aw ah
    area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ,)
    read -r ax ay aw ah _ <<<"${area:-0 0 1280 1024}"
    # Twice the centre, so that half pixels stay whole.
    local dx=$((2 * (x - ax) + w - aw)) dy=$((2 * (y - ay) + h - ah))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "\"$1\" is off centre by $dx/2, $dy/2 px"
}

flash_seen() { xdotool search --onlyvisible --name '^fScreen$' | grep -q .; }

wait_focused KUVO
frame_centred KUVO
key Return
wait_focused Quorvane
frame_centred Quorvane
main=$(visible_window Quorvane)
xprop -id "$main" WM_ICON_NAME | grep -qx 'WM_ICON_NAME(STRING) = "KUVO"' || fail "$(xprop -id "$main" WM_ICON_NAME)"
xprop -id "$main" _NET_WM_ICON_NAME | grep -q '= "KUVO"$' || fail "$(xprop -id "$main" _NET_WM_ICON_NAME)"
xprop -id "$main" WM_NAME | grep -q '= "Quorvane"$' || fail "$(xprop -id "$main" WM_NAME)"
one_taskbar_entry "$main"

# The About box, from the Options menu, second on the menu bar.
click_at Quorvane 85 10
wait_for 5 sh -c "xdotool search --onlyvisible --maxdepth 1 --name '' | grep -q ." || fail "no menu"
key Down Down Return
wait_focused "About this program"
dialog_of "About this program" "$main"
frame_offers "About this program" fixed | grep -qx '"About this program": fixed, 313 by 228' \
    || fail "the About box is not fixed at 313 by 228: $(frame_offers "About this program" fixed)"
one_taskbar_entry "$main"
key Return
wait_focused Quorvane

# Tab order: message, list, Start, Exit, (Stop is disabled), Add, Settings. The Interval
# shows 30, selected: "0" replaces it and is refused.
key Tab Tab Tab Tab Tab Return
wait_focused Options
frame_centred Options
dialog_of Options "$main"
frame_offers Options sizeable
one_taskbar_entry "$main"
type_text 0
key Return
wait_focused KUVO
frame_centred KUVO
dialog_of KUVO "$(visible_window Options)"
frame_offers KUVO fixed
one_taskbar_entry "$main"
key Return
# Still up, with the "0" typed: End, "1" makes it "01", an Interval of 1.
wait_focused Options
key End
type_text 1
key Return
wait_focused Quorvane

# The focus is back on the Settings button; Tab, Tab, Tab: Start. Shift+Enter leaves it
# stopped for three intervals; Enter starts.
key Tab Tab Tab shift+Return
! wait_for 3 flash_seen || fail "Shift+Enter on the focused Start started the cycle"
key Return
wait_for 5 flash_seen || fail "Enter on the focused Start did not start"

# Start is disabled now and gave the focus on to Exit; back to the message.
key shift+Tab shift+Tab
type_text abc
key alt+s alt+z alt+p
key Escape

# The next showing selects the Interval the main window holds; copied, it goes into the
# message.
key Tab Tab Tab Tab Tab Return
wait_focused Options
key ctrl+c Escape
wait_focused Quorvane
key Tab End ctrl+v
# Alt+A adds "abc1" to the list before the "x" 30 ms later goes into the message.
key alt+a x

# A folder where the list goes: the error box, centred too, and transient for the main
# window, not for Qt's hidden leader, so that it has no taskbar entry of its own.
mkdir "$work/messages.txt"
key alt+e
wait_focused KUVO
frame_centred KUVO
dialog_of KUVO "$main"
frame_offers KUVO fixed
one_taskbar_entry "$main"
key Return
wait_focused Quorvane
rmdir "$work/messages.txt"
key alt+e
wait_exit

grep -q 'Message="abc1x"' "$work/dreb.ini" || fail "the message is not \"abc1x\": $(cat "$work/dreb.ini")"
[ "$(cat "$work/messages.txt")" = "$(printf 'abc1\r')" ] || fail "the list is $(od -c "$work/messages.txt")"
grep -q 'Interval=1' "$work/dreb.ini" || fail "the mended Interval was not applied: $(cat "$work/dreb.ini")"
echo PASS
