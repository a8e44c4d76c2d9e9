#!/bin/bash
# The folder KUVO was started in is renamed while it runs, and later removed and made again:
# each time, closing the main window saves into the folder where it now is.
source "$(dirname "$0")/lib.sh"
start_x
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
