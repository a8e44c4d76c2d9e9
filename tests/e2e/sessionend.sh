#!/bin/bash
# For each of SIGTERM, SIGHUP and SIGINT: starts KUVO, adds a message to the list, sends the
# signal (with a dialog open or not), and checks that the program ended having saved the list
# and the settings. What the program started, the session bus that libdbus starts where there
# is none, gets these signals as usual: none blocked, and SIGTERM ends it.
source "$(dirname "$0")/lib.sh"

# The processes that KUVO started, and those that they started in turn.
started_by_kuvo() {
    local pid
    for pid in $(marked "KUVO_SCRATCH=$work"); do
        [[ " ${pids[*]} " = *" $pid "* ]] || echo "$pid"
    done
}
session_bus_started() { started_by_kuvo | grep -q .; }

start_x
unset DBUS_SESSION_BUS_ADDRESS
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

# The bus stays after the program, for the display's other programs.
wait_for 10 session_bus_started || fail "KUVO started no session bus"
children=$(started_by_kuvo)
for pid in $children; do
    blocked=$(awk '/^SigBlk:/ { print $2 }' "/proc/$pid/status")
    # Bits 1, 2 and 15 from the right: SIGHUP, SIGINT and SIGTERM.
    (((0x$blocked & 0x4003) == 0)) \
        || fail "$(cat "/proc/$pid/comm") has SIGHUP, SIGINT or SIGTERM blocked (SigBlk $blocked)"
done
# shellcheck disable=SC2086 # a list of process ids
kill -TERM $children
wait_for 5 sh -c "! ps -o comm= -p '$(echo $children | tr ' ' ,)'" \
    || fail "SIGTERM did not end $(ps -o comm= -p "$(echo $children | tr ' ' ,)" | tr '\n' ' ')"
echo "the session bus KUVO started takes the signals"
echo PASS
