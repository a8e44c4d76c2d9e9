# shellcheck shell=bash
# Shared by the end-to-end scripts: a private X server with a window manager, a scratch
# folder, and waiting for windows without fixed sleeps.
set -euo pipefail

kuvo=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"
new_scratch

fail() {
    echo "FAIL: $*" >&2
    [ -n "${KEEP_E2E:-}" ] && import -window root "/tmp/e2e-failure.png"
    exit 1
}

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
    pids+=("$kuvo_pid")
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
# shellcheck disable=SC2034 # for the caller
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

# From the main window, the focus in the message box: sets Interval and Duration through the
# Settings button (tab order: message, list, Start, Exit, (Stop is disabled), Add, Settings)
# and confirms them with OK.
set_timing() {
    key Tab Tab Tab Tab Tab Return
    wait_focused Options
    key ctrl+a
    type_text "$1"
    key Tab ctrl+a
    type_text "$2"
    key Return
    wait_focused Quorvane
}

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

# The window manager's list of the program's windows, one id a line.
client_list() {
    xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' '\n' | tr -d ' '
}

# Fails unless the program has one taskbar entry, the main window's: every other window that
# the window manager lists asks to be left off the taskbar.
one_taskbar_entry() {
    local main=$1 id listed=0
    for id in $(client_list); do
        xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && continue
        listed=$((listed + 1))
        [ "$((id))" -eq "$((main))" ] || fail "$(xprop -id "$id" WM_NAME) has a taskbar entry of its own"
    done
    [ "$listed" -eq 1 ] || fail "the main window has no taskbar entry"
}

# Fails unless the window of this caption is a dialog of the window OWNER: transient for it,
# of the dialog type, and left off the taskbar.
dialog_of() {
    local id owner
    id=$(visible_window "$1") || fail "no window \"$1\""
    owner=$(xprop -id "$id" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ -n "$owner" ] && [ "$((owner))" -eq "$(($2))" ] || fail "\"$1\" is transient for \"$owner\", not for $2"
    xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' \
        || fail "\"$1\" is no dialog: $(xprop -id "$id" _NET_WM_WINDOW_TYPE)"
    xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR \
        || fail "\"$1\" asks for a taskbar entry: $(xprop -id "$id" _NET_WM_STATE)"
}

# Fails unless what the window of this caption offers the window manager is EXPECTED: "fixed"
# (minimum and maximum size equal, no resizing, no minimise or maximise) or "sizeable" (all
# three offered), as its Motif hints and size hints say.
frame_offers() {
    local id hints functions min max
    id=$(visible_window "$1") || fail "no window \"$1\""
    hints=$(xprop -id "$id" _MOTIF_WM_HINTS)
    functions=$(sed -n 's/.*= [^,]*, \([^,]*\),.*/\1/p' <<<"$hints")
    [ -n "$functions" ] || fail "\"$1\" has no Motif hints: $hints"
    # Resize 2, minimise 8, maximise 16.
    local offered=$((functions & 26))
    min=$(xprop -id "$id" WM_NORMAL_HINTS | sed -n 's/.*minimum size: //p')
    max=$(xprop -id "$id" WM_NORMAL_HINTS | sed -n 's/.*maximum size: //p')
    case $2 in
    fixed)
        [ "$offered" -eq 0 ] || fail "\"$1\" offers resizing, minimise or maximise: $hints"
        [ -n "$min" ] && [ "$min" = "$max" ] || fail "\"$1\" can be resized from $min to $max"
        ;;
    sizeable) [ "$offered" -eq 26 ] || fail "\"$1\" does not offer resizing, minimise and maximise: $hints" ;;
    esac
    echo "\"$1\": $2, ${min:-no minimum size}"
}
