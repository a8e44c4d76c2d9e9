#!/bin/bash
# Starts KUVO in an empty folder, sets a 1 s interval through the settings dialog, types a
# message and starts the cycle; while the flash is up, checks a screenshot for blue text on
# black above the main window, and that the keys typed meanwhile reach the message box.
source "$(dirname "$0")/lib.sh"
start_x
start_kuvo

wait_focused KUVO
key Return
wait_focused Quorvane
type_text "Hello"

set_timing 1 1500
key Tab Return

wait_for 5 visible_window fScreen || fail "no flash within 5 s"
flash=$(visible_window fScreen)
import -window root "$work/flash.png"
type_text "XY"
client_geometry "$flash"
focus=$(xdotool getwindowfocus getwindowname)
[ "$focus" = Quorvane ] || fail "the flash took the focus from the main window (focus: $focus)"

# The window draws its own border, the same all round, and a caption bar above the client area.
border=$(((WIDTH - 479) / 2))
caption=$((HEIGHT - 213 - 2 * border))
[ "$border" -gt 0 ] && [ $((WIDTH - 479)) -eq $((2 * border)) ] && [ "$caption" -gt 10 ] \
    || fail "flash window is ${WIDTH}x${HEIGHT}: no 479x213 client area with a border and a caption"
# Anti-aliased glyph edges are darker blues: every pixel should have no red and no green.
read -r blue black total < <(convert "$work/flash.png" \
    -crop "479x213+$((X + border))+$((Y + border + caption))" +repage \
    -depth 8 txt:- | awk -F'[(),]' 'NR > 1 { n++; if ($3 == 0 && $4 == 0) { if ($5 >= 128) b++; else k++ } }
                                    END { print b + 0, k + 0, n + 0 }')
echo "flash window ${WIDTH}x${HEIGHT} at $X,$Y, client area at +$border+$((border + caption)):" \
    "$blue blue, $black black of $total pixels"
[ "$total" -eq $((479 * 213)) ] || fail "the client area is not 479x213"
# The caption bar is drawn, not left black.
lit=$(convert "$work/flash.png" -crop "479x${caption}+$((X + border))+$((Y + border))" +repage -depth 8 txt:- \
    | awk -F'[(),]' 'NR > 1 && $3 + $4 + $5 > 96 { n++ } END { print n + 0 }')
[ "$lit" -gt $((479 * caption / 2)) ] || fail "no caption bar above the client area ($lit light pixels)"
[ "$blue" -gt 300 ] || fail "no blue text in the flash"
[ $((blue + black)) -eq "$total" ] || fail "the flash is not all blue on black"

wait_for 5 sh -c "! xdotool search --onlyvisible --name '^fScreen\$' | grep -q ." || fail "flash never hid"
wait_focused Quorvane
key alt+e
wait_exit

grep -q 'Message="HelloXY"' "$work/dreb.ini" || fail "keys typed during the flash were lost: $(cat "$work/dreb.ini")"
grep -q 'Interval=1' "$work/dreb.ini" || fail "interval not saved"
grep -q 'Duration=1500' "$work/dreb.ini" || fail "duration not saved"
[ -f "$work/messages.txt" ] && [ ! -s "$work/messages.txt" ] || fail "messages.txt not written empty"
echo PASS
