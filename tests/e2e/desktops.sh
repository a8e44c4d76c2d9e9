# shellcheck shell=bash
# The desktops the flash is tried on, each started on a private Xvfb: sourced by the
# end-to-end scripts and by tools/bench, so that both start and end them the same way. The
# caller calls new_scratch first and provides `flashprobe`.

# A scratch folder `work` and a list `pids` of what is started, both done away with on exit.
# What is started from here on carries the folder in its environment, so that what those
# programs start in turn (a session bus's services, a daemon that has left its parent) is
# found and ended too.
new_scratch() {
    work=$(mktemp -d)
    pids=()
    export KUVO_SCRATCH=$work
    trap cleanup EXIT
}

# The processes, this shell aside, whose environment holds ENTRY (NAME=value). A process
# that has exited and not yet been reaped shows an empty environment, and is not listed.
marked() {
    local entry=$1 file pid entries e
    for file in /proc/[0-9]*/environ; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
        { mapfile -d '' entries <"$file"; } 2>/dev/null || continue
        for e in "${entries[@]}"; do
            if [ "$e" = "$entry" ]; then
                echo "$pid"
                break
            fi
        done
    done
}

# Ends the processes whose environment holds ENTRY, and waits until they have.
end_marked() {
    local left
    left=$(marked "$1")
    [ -n "$left" ] || return 0
    # shellcheck disable=SC2086 # a list of process ids
    kill $left 2>/dev/null || true
    wait_for 5 none_marked "$1" && return 0
    left=$(marked "$1")
    # shellcheck disable=SC2086
    [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
    wait_for 5 none_marked "$1" || {
        echo "these would not end: $(marked "$1" | tr '\n' ' ')" >&2
        return 1
    }
}
none_marked() { [ -z "$(marked "$1")" ]; }

# The files of the sockets that these processes listen on.
socket_files() {
    ss -xlpH 2>/dev/null | awk -v pids=" $* " '$5 ~ /^\// {
        path = $5
        while (match($0, /pid=[0-9]+/)) {
            if (index(pids, " " substr($0, RSTART + 4, RLENGTH - 4) " ")) {
                print path
                break
            }
            $0 = substr($0, RSTART + RLENGTH)
        }
    }'
}

# Ends every program started so far, and what they started. A program that cannot end cleanly
# leaves its socket behind (such as the session bus that D-Bus starts for a program on a
# display without one, which inherits the program's blocked SIGTERM): those go too. An X
# server's socket stays: the server removes its own as it ends, and the next server to take
# the display, maybe another test's, may have made that file anew by then.
stop_all() {
    local sockets
    # shellcheck disable=SC2046 # a list of process ids
    sockets=$(socket_files $(marked "KUVO_SCRATCH=$work"))
    # A process that ended and was waited for may have passed its pid on to another program
    # (pid numbers come round again, after 32768 on some machines): only what is still a child
    # of this shell (the subshell, where one runs this) is ended.
    for pid in "${pids[@]}"; do
        if [ "$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" = "$BASHPID" ]; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    wait 2>/dev/null || true
    pids=()
    end_marked "KUVO_SCRATCH=$work" || return 1
    for socket in $sockets; do
        [[ $socket != /tmp/.X11-unix/* ]] || continue
        [ ! -S "$socket" ] || rm -f "$socket"
    done
}

cleanup() {
    stop_all
    rm -rf "$work"
}

# Polls `command` every 20 ms until it succeeds or `seconds` have passed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# Starts Xvfb, with its frame buffer in FOLDER when one is given, exports its DISPLAY and sets
# xvfb_pid. It is counted as started once it answers.
# Xvfb takes the first display whose abstract socket no other server holds (it takes no lock
# file with -displayfd). It must not reset when its last client leaves, as it does by default:
# that client is the probe here, and a reset drops a client that is connecting at that moment
# (a desktop started next would find no server), and, where the server's socket file has gone
# in the meantime, leaves the next client waiting for an answer that never comes.
# shellcheck disable=SC2034 # xvfb_pid, for the caller
start_xvfb() {
    local fbdir=()
    [ -n "${1:-}" ] && fbdir=(-fbdir "$1")
    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 1280x1024x24 "${fbdir[@]}" -nolisten tcp -noreset 5>"$work/display" \
        2>"$work/xvfb.log" &
    local pid=$!
    pids+=("$pid")
    wait_for 10 test -s "$work/display" || { echo "Xvfb did not start: $(tail -n3 "$work/xvfb.log")" >&2; return 1; }
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    wait_for 10 sh -c "xdpyinfo >/dev/null 2>&1 || ! kill -0 $pid" && kill -0 "$pid" 2>/dev/null \
        || { echo "Xvfb ended on $DISPLAY: $(tail -n3 "$work/xvfb.log")" >&2; return 1; }
    xvfb_pid=$pid
}

# Every desktop, in the benchmark's order.
# shellcheck disable=SC2034 # for tools/bench
desktops="openbox i3 icewm fluxbox xfwm4 xfwm4-compositor kwin metacity marco mutter picom-xrender
picom-glx xcompmgr weston"

# The Debian packages a desktop needs beside the test list's.
desktop_packages() {
    case $1 in
    i3) echo i3-wm ;;
    # marco aborts without the MATE mouse settings schema.
    marco) echo marco mate-settings-daemon-common ;;
    xfwm4 | xfwm4-compositor) echo xfwm4 dbus-daemon ;;
    kwin) echo kwin-x11 dbus-daemon ;;
    mutter) echo mutter dbus-daemon ;;
    picom-*) echo picom ;;
    weston) echo weston xwayland ;;
    *) echo "$1" ;;
    esac
}

# Whether a compositing manager paints the screen on this desktop.
desktop_composited() {
    case $1 in
    xfwm4-compositor | kwin | metacity | marco | mutter | picom-* | xcompmgr) return 0 ;;
    *) return 1 ;;
    esac
}

# Whether the compositor paints the screen on a frame clock of 60 Hz (Present's, on Xvfb).
desktop_frame_clocked() { [ "$1" = marco ]; }

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
compositor_ready() { "${flashprobe:?}" owned _NET_WM_CM_S0; }
# Whether the work area leaves out a strip of the screen, as a taskbar's.
workarea_reserved() {
    local height
    height=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d , | cut -d' ' -f4)
    [ -n "$height" ] && [ "$height" -lt "$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')" ]
}

# Runs a desktop's program in the background with a home of its own, so that no setting of
# the machine's user reaches it and nothing it writes outlives the run.
# desktop_pid is the last one started.
# shellcheck disable=SC2034 # desktop_pid, for the caller
desktop_run() {
    mkdir -p "$work/home"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$@" >>"$work/desktop.log" 2>&1 &
    pids+=($!)
    desktop_pid=$!
}

# Starts a desktop on $DISPLAY and waits until its window manager, and its compositor where
# it has one, have taken over the screen.
start_desktop() {
    local name=$1
    case $name in
    openbox | picom-* | xcompmgr | weston) desktop_run openbox ;;
    i3)
        mkdir -p "$work/home"
        # No bar and no first-run wizard: a bare tiling window manager.
        printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$work/home/i3.config"
        desktop_run i3 -c "$work/home/i3.config"
        ;;
    icewm) desktop_run icewm ;;
    fluxbox) desktop_run fluxbox ;;
    # xfwm4 reads its settings from xfconfd, started through the session bus.
    xfwm4) desktop_run dbus-run-session xfwm4 --compositor=off ;;
    xfwm4-compositor) desktop_run dbus-run-session xfwm4 --compositor=on ;;
    kwin) desktop_run dbus-run-session kwin_x11 ;;
    metacity) desktop_run metacity --compositor=xrender --sm-disable ;;
    marco) desktop_run marco --composite --sm-disable ;;
    # GNOME's window manager on X11, which always composites.
    mutter) desktop_run dbus-run-session mutter --x11 ;;
    *)
        echo "no desktop \"$name\"" >&2
        return 1
        ;;
    esac
    wait_for 20 wm_ready || { echo "$name did not start: $(tail -n5 "$work/desktop.log")" >&2; return 1; }
    # icewm takes over the screen before its taskbar keeps a strip of it: a window centred in
    # between is centred on the whole screen.
    if [ "$name" = icewm ]; then
        wait_for 20 workarea_reserved || { echo "icewm: no taskbar took its strip" >&2; return 1; }
    fi
    case $name in
    picom-xrender) desktop_run picom --config /dev/null --backend xrender ;;
    picom-glx) desktop_run picom --config /dev/null --backend glx ;;
    xcompmgr) desktop_run xcompmgr ;;
    weston) start_weston || return 1 ;;
    esac
    if desktop_composited "$name"; then
        wait_for 20 compositor_ready || {
            echo "$name: no compositor took over the screen: $(tail -n5 "$work/desktop.log")" >&2
            return 1
        }
    fi
    # Xvfb draws the pointer into the frame buffer, where a window manager may have put it
    # when it started: keep it off the flash.
    xdotool mousemove 0 0
}

# A headless Wayland compositor beside the X display, as on a Wayland session where X
# programs reach XWayland: exports WAYLAND_DISPLAY for the programs started after it.
start_weston() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    desktop_run weston --backend=headless-backend.so --socket=wayland-kuvo --idle-time=0
    wait_for 20 test -S "$XDG_RUNTIME_DIR/wayland-kuvo" || { echo "weston did not start" >&2; return 1; }
    export WAYLAND_DISPLAY=wayland-kuvo XDG_SESSION_TYPE=wayland
}

# Is a window of this caption visible and focused?
focused_window() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -qx "$1"; }

# Types lower-case letters into whatever has the focus until the file STOP exists; then
# writes how many it typed to COUNT.
typist() {
    local stop=$1 count=$2 typed=0 letters=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx
    until [ -e "$stop" ]; do
        if xdotool type --delay 8 "$letters"; then
            typed=$((typed + ${#letters}))
        fi
    done
    echo "$typed" >"$count"
}

# One trial of the flash on the running desktop: KUVO at Interval 1 and Duration DURATION
# in a folder of its own, another program's window (fullscreen when FULLSCREEN is
# "fullscreen") focused and typed into all the time, and COUNT flashes watched from the
# frame buffer FRAMEBUFFER. Leaves in FOLDER: flashes (the probe's lines), typed (keys sent),
# window (what the other window reported) and kuvo.log.
try_flashes() {
    local kuvo=$1 duration=$2 count=$3 fullscreen=$4 framebuffer=$5 folder=$6
    mkdir -p "$folder"
    printf 'SaveSettings=false\r\nMessage="Flash"\r\nInterval=1\r\nDuration=%s\r\n' "$duration" \
        >"$folder/dreb.ini"
    # KUVO_PRELOAD: a library preloaded into the program alone (a sanitized build checks
    # that its runtime comes first, which a preloaded library defeats).
    (cd "$folder" && LD_PRELOAD=${KUVO_PRELOAD:-} ASAN_OPTIONS=${KUVO_PRELOAD:+verify_asan_link_order=0} \
        exec "$kuvo") >"$folder/kuvo.log" 2>&1 &
    local kuvo_pid=$!
    pids+=("$kuvo_pid")
    wait_for 20 focused_window Quorvane || {
        echo "the main window never had the focus on the X display" >&2
        return 1
    }
    xdotool key Return
    local window_mode=()
    [ "$fullscreen" = fullscreen ] && window_mode=(fullscreen)
    "$flashprobe" window other "${window_mode[@]}" >"$folder/window" &
    local window_pid=$!
    pids+=("$window_pid")
    wait_for 10 grep -q focused "$folder/window" || { echo "the other window never had the focus" >&2; return 1; }
    # shellcheck disable=SC2086 # a command prefix, such as chrt, or nothing
    ${probe_priority:-} "$flashprobe" flashes "$framebuffer" fScreen "$count" >"$folder/flashes" &
    local probe_pid=$!
    typist "$folder/stop" "$folder/typed" &
    local typist_pid=$!
    # Bounded: a window manager may never map the flash window, and then the probe sees nothing.
    local status=0
    wait_for $((count * (2 + duration / 1000) + 5)) sh -c "! kill -0 $probe_pid" || status=1
    touch "$folder/stop"
    wait "$typist_pid" || true
    [ "$status" = 0 ] || { kill "$probe_pid"; echo "not all $count flashes were mapped" >&2; }
    wait "$probe_pid" || status=1
    wait_for 10 sh -c "[ \"\$(grep -c ^key '$folder/window')\" -ge $(cat "$folder/typed") ]" || true
    kill "$kuvo_pid" "$window_pid"
    wait "$kuvo_pid" "$window_pid" 2>/dev/null || true
    return "$status"
}

# Sums up a trial's folder on one line: text on screen min, median and max (ms), flashes
# without text of COUNT (shown blank, or never shown at all), keys lost, focus taken (yes/no),
# places the window was shown at, the probe's longest time between two looks (ms), the longest
# time a flash showed the window without its text (ms).
flash_summary() {
    local folder=$1 count=$2
    local data
    data=$(grep -v '^#' "$folder/flashes" || true)
    local times
    times=$(awk '$5 == 0 { print $2 }' <<<"$data" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.2f %.2f %.2f", v[1], v[int((NR + 1) / 2)], v[NR]; else print "- - -" }')
    local seen lost focus places gap black
    seen=$(awk '$5 == 0' <<<"$data" | wc -l)
    lost=$(($(cat "$folder/typed" 2>/dev/null || echo 0) - $(grep -c '^key' "$folder/window" || true)))
    focus=no
    if grep -q '^focus-out' "$folder/window" || awk '$8 == 1 { found = 1 } END { exit !found }' <<<"$data"; then
        focus=yes
    fi
    places=$(awk '$5 == 0 { print $6, $7 }' <<<"$data" | sort -u | wc -l)
    gap=$(awk '$9 > max { max = $9 } END { printf "%.2f", max }' <<<"$data")
    black=$(awk '$5 == 0 && $10 + $11 > max { max = $10 + $11 } END { printf "%.2f", max }' <<<"$data")
    echo "$times $((count - seen)) $lost $focus $places $gap $black"
}
