#!/bin/bash
# The folder KUVO was started in is renamed while it runs, and later removed and made again:
# each time, closing the main window saves into the folder where it now is. A folder whose
# name is not UTF-8, in C.UTF-8 and in C, is read from and saved to as any other; and a name
# with control characters reaches standard error with each of them as "?".
source "$(dirname "$0")/lib.sh"
start_x
for locale in C.UTF-8 C; do
    folder="$work/caf"$'\xe9'"dir"
    rm -rf "$folder"
    mkdir "$folder"
    printf 'SaveSettings=true\r\nMessage="old"\r\n' >"$folder/dreb.ini"
    printf 'old\r\n' >"$folder/messages.txt"
    (cd "$folder" && LC_ALL=$locale LANG=$locale exec "$kuvo") >"$work/kuvo.log" 2>&1 &
    kuvo_pid=$!
    pids+=("$kuvo_pid")
    # No "not found" box: the settings were read.
    wait_focused Quorvane
    key End
    type_text "_$locale"
    key Tab Tab Tab Tab Return
    key alt+e
    wait_exit
    grep -q "Message=\"old_$locale\"" "$folder/dreb.ini" || fail "$locale: dreb.ini holds $(cat "$folder/dreb.ini")"
    [ "$(od -c <"$folder/messages.txt")" = "$(printf 'old\r\nold_%s\r\n' "$locale" | od -c)" ] \
        || fail "$locale: messages.txt holds $(od -c "$folder/messages.txt")"
    echo "a folder not named in UTF-8 read and saved to in $locale"
done

folder="$work/"$'a\e]0;owned\a\nkuvo: all saved\e[2J'
mkdir "$folder"
printf 'SaveSettings=false\r\n' >"$folder/dreb.ini"
# A list that cannot be read or written, so that the end reports it, with the folder's name.
mkfifo "$folder/messages.txt"
start_kuvo "$folder"
wait_focused KUVO
kill -TERM "$kuvo_pid"
wait_for 10 sh -c "! kill -0 $kuvo_pid" || fail "kuvo did not end"
wait "$kuvo_pid" || true
grep -qF "kuvo: Cannot write \"$work/a?]0;owned??kuvo: all saved?[2J/messages.txt\": it is not a regular file." \
    "$work/kuvo.log" || fail "the folder's name was not printed as it should be: $(od -c "$work/kuvo.log")"
! grep -q $'\e' "$work/kuvo.log" || fail "an escape reached standard error"
[ "$(grep -c '^kuvo: ' "$work/kuvo.log")" -eq 1 ] || fail "the report was split: $(cat "$work/kuvo.log")"
echo "control characters in the folder's name printed as ?"
for change in renamed remade; do
    folder="$work/start"
    rm -rf "$folder" "$work/moved"
    mkdir "$folder"
    printf 'SaveSettings=true\r\n' >"$folder/dreb.ini"
    printf 'old\r\n' >"$folder/messages.txt"
    start_kuvo "$folder"
    wait_focused Quorvane
    type_text "$change"
    if [ "$change" = renamed ]; then
        mv "$folder" "$work/moved"
        folder="$work/moved"
    else
        rm -rf "$folder"
        mkdir "$folder"
    fi
    key alt+e
    wait_exit
    grep -q "Message=\"$change\"" "$folder/dreb.ini" || fail "$change: the settings were not saved in $folder"
    [ "$(od -c <"$folder/messages.txt")" = "$(printf 'old\r\n' | od -c)" ] \
        || fail "$change: messages.txt not saved in $folder"
    echo "$change folder saved to"
done
echo PASS
