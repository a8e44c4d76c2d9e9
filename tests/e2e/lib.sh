# Shared by the end-to-end scripts: a private X server with a window manager, a scratch
# folder, and waiting for windows without fixed sleeps.
set -euo pipefail

kuvo=$(realpath "$1")
work=$(mktemp -d)
pids=()

# A process that ended and was waited for may have passed its pid on to another program (pid
# numbers come round again, after 32768 on some machines): only what is still a child of this
# shell is ended.
cleanup() {
    for pid in "${pids[@]}"; do
        if [ "$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" = "$$" ]; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -n "${KEEP_E2E:-}" ] && import -window root "/tmp/e2e-failure.png"
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

# Xvfb, with its frame buffer in FOLDER when one is given, and a desktop (openbox unless
# one is named).
start_x() {
    start_xvfb "${1:-}" || fail "Xvfb did not start"
    start_desktop "${2:-openbox}" || fail "${2:-openbox} did not start"
}

# Starts kuvo in the scratch folder, or in the folder given.
start_kuvo() {
    (cd "${1:-$work}" && exec "$kuvo") >"$work/kuvo.log" 2>&1 &
    kuvo_pid=$!
    pids+=($kuvo_pid)
}

visible_window() {
    xdotool search --onlyvisible --name "^$1\$" | head -n1 | grep .
}

# Waits until a window of this caption is visible and has the keyboard focus.
wait_focused() {
    wait_for 10 visible_window "$1" || fail "no window \"$1\""
    wait_for 10 sh -c "xdotool getwindowfocus getwindowname | grep -qx '$1'" \
        || fail "\"$1\" did not get the focus (focus: $(xdotool getwindowfocus getwindowname))"
}

# Sets X, Y, WIDTH and HEIGHT to a window's client area on the screen. (xdotool's position is
# off by the window manager's frame.)
client_geometry() {
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    WIDTH=$(awk '/Width:/ { print $2 }' <<<"$info")
    HEIGHT=$(awk '/Height:/ { print $2 }' <<<"$info")
}

key() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# Fails if kuvo's log holds a report of the sanitizers (in a sanitized build).
no_sanitizer_report() {
    if grep -qE "runtime error|Sanitizer" "$1"; then
        cat "$1" >&2
        fail "sanitizer report above"
    fi
}

# Waits for kuvo to end, and fails unless it ended well: exit code 0, and no sanitizer report
# (in a sanitized build).
wait_exit() {
    wait_for 10 sh -c "! kill -0 $kuvo_pid" || fail "kuvo did not end"
    local status=0
    wait "$kuvo_pid" || status=$?
    no_sanitizer_report "$work/kuvo.log"
    [ "$status" -eq 0 ] || fail "kuvo ended with exit code $status: $(cat "$work/kuvo.log")"
}

# Clicks at a point of a window's client area.
click_at() {
    xdotool mousemove --window "$(visible_window "$1")" "$2" "$3" click 1
}
