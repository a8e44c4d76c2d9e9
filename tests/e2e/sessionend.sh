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
# The session bus's daemons among them.
session_bus() {
    local pid
    for pid in $(started_by_kuvo); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != dbus-daemon ] || echo "$pid"
    done
}
session_bus_running() { session_bus | grep -q .; }
session_bus_ended() { ! session_bus_running; }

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
wait_for 10 session_bus_running || fail "KUVO started no session bus"
for pid in $(started_by_kuvo); do
    blocked=$(awk '/^SigBlk:/ { print $2 }' "/proc/$pid/status")
    # Bits 1, 2 and 15 from the right: SIGHUP, SIGINT and SIGTERM.
    (((0x$blocked & 0x4003) == 0)) \
        || fail "$(cat "/proc/$pid/comm") has SIGHUP, SIGINT or SIGTERM blocked (SigBlk $blocked)"
done
# The bus itself: dbus-launch beside it looks at a signal only when its X connection or the
# bus wakes it.
# shellcheck disable=SC2046 # a list of process ids
kill -TERM $(session_bus)
wait_for 5 session_bus_ended || fail "SIGTERM did not end the session bus"
echo "the session bus KUVO started takes the signals"
echo PASS
