#!/bin/bash
# The main window lies under the flash, close box and all. After a trip through the settings
# dialog (Interval 1, Duration 1500), during a flash:
#   pointer   the pointer keeps the cursor of the message box under it, and a click there
#             reaches the box: the keys typed next go where it put the text cursor
#   closebox  a click on the main window's close box ends the program once the flash is over
#   wmctrl    so does a close asked of the window manager (wmctrl -c)
#   delete    and a WM_DELETE_WINDOW sent straight to the window
#
#   underflash.sh KUVO FLASHPROBE DESKTOP CASE...
source "$(dirname "$0")/lib.sh"
flashprobe=$(realpath "$2")
desktop=$3
shift 3
start_x "" "$desktop"

flash_visible() { visible_window fScreen; }
flash_gone() { ! visible_window fScreen; }
text_cursor() { "$flashprobe" cursor | grep -qE ' (ibeam|text|xterm)$'; }

# Starts the program in an empty folder of the case's own with the message "Hello", sets
# Interval 1 and Duration 1500 in the settings dialog (closed with OK), puts the pointer on the
# left end of the message box, reads the cursor there into `cursor` and starts the flashing.
start_flashing() {
    folder=$work/$1
    mkdir "$folder"
    start_kuvo "$folder"
    wait_focused KUVO
    key Return
    wait_focused Quorvane
    type_text "Hello"
    set_timing 1 1500
    main=$(visible_window Quorvane)
    # The message box is 24 pixels high, 104 below the menu bar.
    xdotool mousemove --window "$main" 12 138
    # The pointer's move reaches the program as an event, and only then does the box give it
    # its text cursor, by one of the names Qt loads it by.
    wait_for 5 text_cursor || fail "the message box never gave the pointer a text cursor: $("$flashprobe" cursor)"
    cursor=$("$flashprobe" cursor) || fail "cannot read the cursor"
    # From the Settings button on to the message box, whose Return is Start's.
    key Tab Return
    wait_for 5 flash_visible || fail "no flash within 5 s"
}

# Where the close box of the window manager's frame round the main window is: at the right
# end of the title bar, on openbox and xfwm4 alike.
close_box() {
    local frame
    frame=$(xwininfo -tree -id "$main" | awk '/Parent window id/ { print $4 }')
    client_geometry "$main"
    local top=$Y
    client_geometry "$frame"
    echo "$((X + WIDTH - 13)) $(((Y + top) / 2))"
}

# The close was asked for during the flash, and the program ends well once it is over.
closed_after_flash() {
    flash_visible >/dev/null || fail "$1: the flash was over before the close was asked for"
    wait_exit
}

for case in "$@"; do
    start_flashing "$case"
    case $case in
    pointer)
        during=$("$flashprobe" cursor)
        [ "$during" = "$cursor" ] || fail "the flash changed the cursor from $cursor to $during"
        xdotool click 1
        type_text "XY"
        wait_for 5 flash_gone || fail "flash never hid"
        key alt+e
        wait_exit
        grep -q 'Message="XYHello"' "$folder/dreb.ini" \
            || fail "the click during the flash did not reach the message box: $(grep Message "$folder/dreb.ini")"
        ;;
    closebox)
        read -r x y < <(close_box)
        xdotool mousemove "$x" "$y" click 1
        closed_after_flash "the close box"
        ;;
    wmctrl)
        wmctrl -c Quorvane
        closed_after_flash "wmctrl -c"
        ;;
    delete)
        "$flashprobe" close "$main" || fail "cannot send WM_DELETE_WINDOW"
        closed_after_flash WM_DELETE_WINDOW
        ;;
    *) fail "no case \"$case\"" ;;
    esac
    echo "$desktop, $case: passed"
done
echo PASS
