#!/bin/bash
# For each of SIGTERM, SIGHUP and SIGINT: starts KUVO, adds a message to the list, sends the
# signal (with a dialog open or not), and checks that the program ended having saved the list
# and the settings.
source "$(dirname "$0")/lib.sh"
start_x
for signal in TERM HUP INT; do
    rm -f "$work/messages.txt" "$work/dreb.ini"
    printf 'SaveSettings=true\r\n' >"$work/dreb.ini"
    printf 'old\r\n' >"$work/messages.txt"
    start_kuvo
    wait_focused Quorvane
    type_text "new $signal"
    key Tab Tab Tab Tab Return        # Add, by its button
    # Opening the Messages window proves that the keys before it were handled. For SIGINT it
    # is closed again; the other signals come while its modal loop runs.
    key alt+m
    wait_focused Messages
    if [ "$signal" = INT ]; then
        key Escape
        wait_focused Quorvane
    fi
    kill -s "$signal" "$kuvo_pid"
    wait_exit
    expected=$(printf 'new %s\r\nold\r\n' "$signal" | od -c)
    [ "$(od -c <"$work/messages.txt")" = "$expected" ] \
        || fail "SIG$signal: messages.txt is $(od -c <"$work/messages.txt")"
    grep -q "Message=\"new $signal\"" "$work/dreb.ini" || fail "SIG$signal: settings not saved"
    echo "SIG$signal saved"
done
echo PASS
