#!/bin/bash
# The installed program starts, shows its main window with the program's icon, and exits.
source "$(dirname "$0")/../e2e/lib.sh"
start_x
printf 'SaveSettings=false\r\n' >"$work/dreb.ini"
start_kuvo
wait_focused Quorvane
xprop -id "$(visible_window Quorvane)" _NET_WM_ICON | grep -q "Icon" || fail "the main window has no icon"
key alt+e
wait_exit
echo "$kuvo starts and ends"
