#!/bin/bash
# The X server every end-to-end test starts (start_xvfb) keeps serving the clients that come
# after its first one leaves, also where many tests start and end servers at once:
#   lastleaves   a client that connects in the moment the only other one leaves, as the window
#                manager does after start_xvfb's probe, gets its display;
#   filereplaced after the server's socket file was removed, as the cleanup of the display's
#                last user (maybe another test) may do once this server has taken the display,
#                each client gets an answer.
set -euo pipefail
source "$(dirname "$0")/desktops.sh"
new_scratch

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Connections waiting on the server's abstract socket to be accepted.
queued() {
    local count
    count=$(ss -xlH | awk -v name="@/tmp/.X11-unix/X${DISPLAY#:}" '$5 == name { print $3 }')
    [ "${count:-0}" -ge 1 ]
}

# A client that stays connected: it has printed once it is.
hold_client() {
    xprop -root -spy _NET_ACTIVE_WINDOW >"$work/held" 2>&1 &
    held_pid=$!
    pids+=("$held_pid")
    wait_for 10 test -s "$work/held" || fail "$row: the first client did not connect"
}

for row in lastleaves filereplaced; do
    start_xvfb || fail "$row: Xvfb did not start"
    case $row in
    lastleaves)
        hold_client
        # Stopped, the server sees the leaving and the connecting at once when it goes on.
        kill -STOP "$xvfb_pid"
        kill "$held_pid"
        wait "$held_pid" 2>/dev/null || true
        timeout 20 xdpyinfo >"$work/next" 2>&1 &
        next_pid=$!
        wait_for 10 queued || { kill -CONT "$xvfb_pid"; fail "$row: the next client never connected"; }
        kill -CONT "$xvfb_pid"
        wait "$next_pid" || fail "$row: the client connecting as the last one left was refused: $(head -n1 "$work/next")"
        ;;
    filereplaced)
        rm "/tmp/.X11-unix/X${DISPLAY#:}"
        for client in 1 2 3; do
            timeout 10 xdpyinfo >"$work/next" 2>&1 \
                || fail "$row: client $client got no answer: $(head -n1 "$work/next")"
        done
        ;;
    esac
    echo "$row: served"
    stop_all
done
echo PASS
