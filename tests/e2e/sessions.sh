# shellcheck shell=bash
# shellcheck disable=SC2154 # `work` comes from desktops.sh, which the callers source first
# Wayland sessions, each headless with XWayland, as a user's desktop runs an X program: sourced
# by the end-to-end scripts and by tools/bench. The caller provides `work`, `pids` and
# `wait_for` (desktops.sh), and has entered a private session with enter_private_session.

session_user=65534

# Runs the calling script again, with the same arguments, in a mount, network and process
# namespace of its own (a private /tmp, and with it private X and Wayland sockets: abstract X
# sockets belong to the network namespace; and whatever a session starts in the background,
# such as a bus that a program launched for itself, ends with the script, which is the
# namespace's first process) as an unprivileged user, since sway refuses root. Returns in the
# script run again; needs root. Ends the script with status 77 (skipped) without root.
enter_private_session() {
    [ -n "${KUVO_PRIVATE_SESSION:-}" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: a private Wayland session needs root, for its namespace" >&2
        exit 77
    fi
    local refused
    if ! refused=$(unshare -mnp --fork true 2>&1); then
        echo "SKIP: no private namespace here: $refused" >&2
        exit 77
    fi
    # The private /tmp would hide a script or program that lies below the host's /tmp, and the
    # unprivileged user may not reach one in a closed folder: the scripts of this folder and
    # the programs and folders named by absolute paths are run from copies in the private /tmp.
    # shellcheck disable=SC2016 # expanded by the inner shell
    exec unshare -mnp --fork --kill-child --mount-proc --propagation private env KUVO_PRIVATE_SESSION=1 bash -c '
        set -e
        mount -t tmpfs -o mode=1777 tmpfs /mnt
        mkdir -m 755 /mnt/stage
        cp "$(dirname "$0")"/*.sh /mnt/stage/
        args=() n=0
        for arg in "$@"; do
            n=$((n + 1))
            if [[ $arg == /* && -f $arg ]]; then
                mkdir -m 755 "/mnt/stage/$n"
                cp "$arg" "/mnt/stage/$n/"
                arg="/tmp/stage/$n/${arg##*/}"
            elif [[ $arg == /* && -d $arg ]]; then
                mkdir -m 755 "/mnt/stage/$n"
                find "$arg" -maxdepth 1 -type f -perm -u+x -exec cp {} "/mnt/stage/$n/" \;
                arg="/tmp/stage/$n"
            fi
            args+=("$arg")
        done
        chmod -R a+rX /mnt/stage
        mount --move /mnt /tmp
        mkdir -m 1777 /tmp/.X11-unix
        # The watcher may then take a real-time priority, so that a busy machine does not
        # delay its events.
        ulimit -r 10 2>/dev/null || true
        exec setpriv --reuid='$session_user' --regid='$session_user' --clear-groups \
            bash "/tmp/stage/${0##*/}" "${args[@]}"' \
        "$(realpath "$0")" "$@"
}

# Every session, in the benchmark's order (named apart from the X11 desktops of desktops.sh).
sessions="sway sway-144 mutter-wayland kwin_wayland weston-wayland"
is_session() { [[ " $sessions " == *" $1 "* ]]; }

# The Debian packages a session needs beside the test list's: the benchmark records sway's
# screen, and mutter's and kwin's through their screen casts (PipeWire, its session manager,
# and GStreamer to take the frames, to move a picture for the frame period and to write them as
# on sway; kwin's protocol, to build the program that asks for kwin's).
session_packages() {
    case $1 in
    sway | sway-144) echo sway xwayland dbus-daemon wf-recorder ffmpeg ;;
    mutter-wayland)
        echo mutter xwayland dbus-daemon pipewire pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools \
            gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav ffmpeg
        ;;
    kwin_wayland)
        echo kwin-wayland xwayland dbus-daemon plasma-wayland-protocols pipewire pipewire-bin wireplumber \
            gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
            gstreamer1.0-plugins-bad gstreamer1.0-libav ffmpeg
        ;;
    weston-wayland) echo weston xwayland dbus-daemon ;;
    esac
}

# The programs a session runs (with `record`, those that record its screen as well), each
# with the Debian package that has it: a machine without one cannot have the session.
session_programs() {
    local programs
    case $1 in
    sway | sway-144) programs="sway:sway Xwayland:xwayland dbus-daemon:dbus-daemon" ;;
    mutter-wayland) programs="mutter:mutter Xwayland:xwayland dbus-daemon:dbus-daemon" ;;
    kwin_wayland) programs="kwin_wayland:kwin-wayland Xwayland:xwayland dbus-daemon:dbus-daemon" ;;
    weston-wayland) programs="weston:weston Xwayland:xwayland dbus-daemon:dbus-daemon" ;;
    esac
    if [ "${2:-}" = record ]; then
        case $1 in
        sway | sway-144) programs="$programs wf-recorder:wf-recorder ffmpeg:ffmpeg" ;;
        mutter-wayland | kwin_wayland)
            programs="$programs pipewire:pipewire pw-cli:pipewire-bin wireplumber:wireplumber"
            programs="$programs gst-launch-1.0:gstreamer1.0-tools ffmpeg:ffmpeg"
            ;;
        weston-wayland) programs="$programs weston-screenshooter:weston" ;;
        esac
    fi
    echo "$programs"
}

# Ends the script with status 77 (skipped), saying why, where a program the session runs is
# not installed.
need_session() {
    local entry
    for entry in $(session_programs "$@"); do
        command -v "${entry%%:*}" >/dev/null \
            || { echo "SKIP: no ${entry%%:*} here, which the $1 session runs (Debian package ${entry#*:})" >&2; exit 77; }
    done
}

# Runs a session's program in the background, ended with the script even when that is killed.
session_run() {
    setpriv --pdeathsig TERM "$@" >>"$work/session.log" 2>&1 &
    pids+=($!)
}

wayland_socket() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n1 | grep .; }
x_socket() { find /tmp/.X11-unix -maxdepth 1 -type s -name 'X*' -printf '%f\n' | head -n1 | grep .; }

# A session bus of the session's own: the compositors that want one find it, and no program
# launches one of its own.
start_session_bus() {
    rm -f "$work/bus"
    session_run dbus-daemon --session --nofork --print-address=5 5>"$work/bus"
    wait_for 10 test -s "$work/bus" || return 1
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# Starts a session (sway, sway-144, mutter-wayland, kwin_wayland or weston-wayland) on a headless output
# of 1280x1024 with XWayland, and exports what a program started in it finds: WAYLAND_DISPLAY,
# DISPLAY, DBUS_SESSION_BUS_ADDRESS and, where the compositor wants one, XAUTHORITY.
start_session() {
    local name=$1
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_SESSION_TYPE=wayland
    mkdir -p "$HOME"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
    start_session_bus || return 1
    case $name in
    sway | sway-144)
        # sway-144: a custom mode of 144 Hz, which the compositor paints at some 6.9 ms a frame.
        local mode="resolution 1280x1024"
        [ "$name" = sway-144 ] && mode="mode --custom 1280x1024@144Hz"
        printf 'xwayland force\noutput HEADLESS-1 %s\n' "$mode" >"$work/sway.config"
        session_run env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
            sway -c "$work/sway.config"
        ;;
    mutter-wayland)
        session_run mutter --wayland --headless --virtual-monitor 1280x1024
        ;;
    kwin_wayland)
        # The installed binary carries a file capability, which an unprivileged user may not
        # run; a copy of it comes without.
        cp /usr/bin/kwin_wayland "$work/kwin_wayland"
        session_run "$work/kwin_wayland" --virtual --xwayland --width 1280 --height 1024
        ;;
    weston-wayland)
        # Painted with pixman (the headless backend paints nothing by default), and with the
        # debug interface, which lets a program take weston's screenshots.
        session_run weston --backend=headless-backend.so --use-pixman --debug --xwayland --width=1280 --height=1024 \
            --idle-time=0
        ;;
    *)
        echo "no session \"$name\"" >&2
        return 1
        ;;
    esac
    wait_for 20 wayland_socket || { echo "$name did not start: $(tail -n3 "$work/session.log")" >&2; return 1; }
    WAYLAND_DISPLAY=$(wayland_socket)
    wait_for 20 x_socket || { echo "$name started no XWayland: $(tail -n3 "$work/session.log")" >&2; return 1; }
    DISPLAY=:$(x_socket | cut -c2-)
    export WAYLAND_DISPLAY DISPLAY
    if [[ $name = sway* ]]; then
        SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
        export SWAYSOCK
    fi
    if [ "$name" = mutter-wayland ]; then
        wait_for 20 sh -c 'ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*' || return 1
        XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -n1)
        export XAUTHORITY
    fi
    wait_for 20 xdpyinfo || { echo "$name: XWayland did not answer: $(tail -n3 "$work/session.log")" >&2; return 1; }
    # An X window manager of the compositor's own takes XWayland's screen.
    wait_for 20 wm_ready || { echo "$name: no X window manager on XWayland" >&2; return 1; }
}
