#!/bin/bash
# With the cycle running at a 1 s interval, a menu opened from the menu bar stays open across
# two flashes and then still works: its first item opens the settings dialog.
source "$(dirname "$0")/lib.sh"
start_x
printf 'Message="Menu"\r\nInterval=1\r\nDuration=300\r\n' >"$work/dreb.ini"
start_kuvo
wait_focused Quorvane
key Return

flash_shown() { visible_window fScreen; }
flash_hidden() { ! visible_window fScreen; }
# A menu's popup is an unmanaged window of the program's name, a child of the root (which
# xdotool's name search does not find).
menu_window() {
    for w in $(xdotool search --onlyvisible --maxdepth 1 --name ''); do
        xwininfo -id "$w" | grep -q '"KUVO"' && echo "$w"
    done | head -n1 | grep .
}
# The Options menu, second on the menu bar.
click_at Quorvane 85 10
wait_for 5 menu_window || fail "the Options menu did not open"
menu=$(menu_window)
for flash in 1 2; do
    wait_for 5 flash_shown || fail "no flash $flash while the menu was open"
    wait_for 5 flash_hidden || fail "flash $flash never hid"
    [ "$(menu_window)" = "$menu" ] || fail "the menu closed at flash $flash"
done
key Down Return
wait_focused Options
key Escape
wait_focused Quorvane
key Escape alt+e
wait_exit
echo PASS
