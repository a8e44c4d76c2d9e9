#!/bin/bash
# The fault paths, one row each: what is done to KUVO and what it must leave behind.
#   full       a folder the user may not write, on a full disk: closing reports the error, the
#              window stays and messages.txt stays whole; with room again the close saves
#   pipes      named pipes for both files: a box at start-up for each, a box at the close, and
#              nothing hangs; with the pipes gone the close saves
#   destroyed  the main window destroyed by another program: both files saved, the end
#   startbox   SIGTERM while the start-up error box is up (messages.txt a pipe): the end, the
#              settings saved and the failure on standard error; the box belonged to the main
#              window and carried the icon name
#   unreadable both files of mode 0200, as an ordinary user: a box for each at start-up, and the
#              close leaves both as they were, with what it would have written beside them
#   ioerror    both files failing every read (an input/output error, by readerror.so):
#              SIGTERM while the list's box is up, and both are left as they were
#   fsize      a file size limit below the new list's size, in a folder that takes new files:
#              the close reports "File too large" and the program stays; with the limit
#              raised the close saves
#   twocopies  two copies in a folder that takes no new file: while one saves, a program that
#              locks the file as flock(1) does reads it whole every time; the two ending
#              together leave the one list or the other, whole
#   startlost  the main window, made but not yet shown, destroyed by another program while a
#              start-up box is up (dreb.ini missing, or invalid): once the box is dismissed, the
#              settings saved and the end; the list, never read, left as it was
#   screens    DISPLAY naming a screen the display does not have: one line to say there is no
#              display to use, status 1, and neither file touched
#   xkilled    the X server killed: both files saved, the end
#   xkilledfailing  the same with dreb.ini a pipe: the failure reported, while the program is
#              whole, not at exit
#     faults.sh KUVO READERROR [ROW...]   (every row, or those named)
source "$(dirname "$0")/lib.sh"
readerror=$(realpath "$2")
rows=("${@:3}")
[ "${#rows[@]}" -gt 0 ] \
    || rows=(full pipes destroyed startbox unreadable ioerror fsize twocopies startlost screens xkilled xkilledfailing)

# Waits for kuvo to end with this exit status.
wait_end() {
    wait_for 10 sh -c "! kill -0 $kuvo_pid" || fail "$row: kuvo did not end: $(cat "$work/kuvo.log")"
    local status=0
    wait "$kuvo_pid" || status=$?
    no_sanitizer_report "$work/kuvo.log"
    [ "$status" -eq "$1" ] || fail "$row: kuvo ended with exit code $status: $(cat "$work/kuvo.log")"
}

running() { kill -0 "$kuvo_pid" || fail "$row: kuvo ended: $(cat "$work/kuvo.log")"; }

# Dismisses the box that is up, with Return once it has the focus.
dismiss_box() {
    wait_focused KUVO
    local box
    box=$(visible_window KUVO)
    key Return
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^KUVO\$' | grep -qx $box" \
        || fail "$row: the box stayed"
}

same_bytes() { cmp -s "$1" "$2" || fail "$row: $1 is $(od -c "$1" | head -n5)"; }

# A list with 8-bit lines, and in the full row one that nearly fills its page of the tmpfs.
fixtures() {
    folder="$work/$row"
    mkdir -p "$folder"
    printf 'SaveSettings=true\r\nMessage="old"\r\nInterval=1800\r\n' >"$folder/dreb.ini"
    printf 'caf\351 8-bit\r\nmix\342\202\254 and \351\r\n' >"$folder/messages.txt"
    if [ "$row" = full ]; then
        for i in $(seq -w 1 64); do printf 'pad%s %s\r\n' "$i" "$(printf 'p%.0s' $(seq 55))"; done \
            >>"$folder/messages.txt"
    fi
}

# Adds the message typed to the list, with the button: Tab four times from the message box.
add_message() {
    key ctrl+a
    type_text "$1"
    key Tab Tab Tab Tab Return
}

# Starts kuvo in the folder as an ordinary user: nobody, for root.
start_kuvo_as_user() {
    local user=()
    [ "$(id -u)" -ne 0 ] || user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    (cd "$1" && HOME=/tmp exec "${user[@]}" "$kuvo") >>"$work/kuvo.log" 2>&1 &
    kuvo_pid=$!
    pids+=("$kuvo_pid")
}

# Fails unless the log says the file was not written.
said_not_written() {
    grep -qF "kuvo: \"$folder/$1\" was not written, as it could not be read" "$work/kuvo.log" \
        || fail "$row: nothing said $1 was not written: $(cat "$work/kuvo.log")"
}

# A list of N lines of 81 bytes, in the case-blind order the program keeps.
long_list() {
    awk -v n="$1" 'BEGIN { pad = sprintf("%066d", 0); for (i = 100000; i < 100000 + n; i++) printf "entry %d %s\r\n", i, pad }'
}

start_x
for row in "${rows[@]}"; do
    [[ $row != xkilled* ]] || continue
    fixtures
    case $row in
    full)
        if [ "$(id -u)" -ne 0 ]; then
            echo "$row: skipped, as it needs root for the mount and the other user"
            continue
        fi
        # A chroot or a container may refuse a mount namespace, or a mount in it.
        if ! unshare -m mount -t tmpfs -o size=64k tmpfs "$folder" 2>"$work/unshare.err"; then
            echo "$row: skipped, as no tmpfs can be mounted in a mount namespace here: $(head -n1 "$work/unshare.err")"
            continue
        fi
        # In a mount namespace of its own, a 64 KiB tmpfs, filled up, in a folder that only root
        # may write; the files are nobody's, and so is the program. The run leaves a copy of
        # the folder behind, as the mount goes with the namespace.
        cp "$folder/messages.txt" "$work/expected"
        mkdir -p "$work/after"
        chmod 755 "$work"
        cat >"$work/full.sh" <<'EOF'
set -eu
folder=$1 kuvo=$2 after=$3
mv "$folder/dreb.ini" "$folder/messages.txt" "$after/"
mount -t tmpfs -o size=64k,mode=0755 tmpfs "$folder"
mv "$after/dreb.ini" "$after/messages.txt" "$folder/"
chown 65534:65534 "$folder/dreb.ini" "$folder/messages.txt"
dd if=/dev/zero of="$folder/filler" bs=4k 2>/dev/null || true
status=0
(cd "$folder" && HOME=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups "$kuvo") || status=$?
cp -a "$folder/." "$after/"
exit "$status"
EOF
        unshare -m bash "$work/full.sh" "$folder" "$kuvo" "$work/after" >"$work/kuvo.log" 2>&1 &
        kuvo_pid=$!
        pids+=("$kuvo_pid")
        wait_focused Quorvane
        # Past the file's last page, which a full disk cannot give.
        add_message "$(printf 'x%.0s' $(seq 70))"
        key alt+e
        dismiss_box
        running
        inside=$(xdotool getwindowpid "$(visible_window Quorvane)")
        same_bytes "/proc/$inside/root$folder/messages.txt" "$work/expected"
        rm "/proc/$inside/root$folder/filler"
        key alt+e
        wait_end 0
        [ "$(ls "$work/after")" = "$(printf 'dreb.ini\nmessages.txt')" ] \
            || fail "$row: the folder holds $(ls "$work/after")"
        printf '%s\r\n' "$(printf 'x%.0s' $(seq 70))" >>"$work/expected"
        same_bytes "$work/after/messages.txt" "$work/expected"
        ;;
    pipes)
        rm "$folder/dreb.ini" "$folder/messages.txt"
        mkfifo "$folder/dreb.ini" "$folder/messages.txt"
        start_kuvo "$folder"
        dismiss_box
        dismiss_box
        wait_focused Quorvane
        key alt+e
        dismiss_box
        running
        [ -p "$folder/messages.txt" ] || fail "$row: the pipe messages.txt was replaced"
        [ -p "$folder/dreb.ini" ] || fail "$row: the pipe dreb.ini was replaced"
        rm "$folder/dreb.ini" "$folder/messages.txt"
        key alt+e
        wait_end 0
        [ -f "$folder/messages.txt" ] || fail "$row: messages.txt not saved"
        [ ! -s "$folder/messages.txt" ] || fail "$row: messages.txt holds $(od -c "$folder/messages.txt")"
        grep -q 'Interval=30' "$folder/dreb.ini" || fail "$row: dreb.ini not saved"
        ;;
    destroyed)
        start_kuvo "$folder"
        wait_focused Quorvane
        add_message "gone"
        # Once the list has it: the Messages window, shown and closed again, comes after it.
        key alt+m
        wait_focused Messages
        key Escape
        wait_focused Quorvane
        xdotool windowclose "$(visible_window Quorvane)"
        wait_end 0
        printf 'caf\351 8-bit\r\ngone\r\nmix\342\202\254 and \351\r\n' >"$work/expected"
        same_bytes "$folder/messages.txt" "$work/expected"
        grep -q 'Message="gone"' "$folder/dreb.ini" || fail "$row: dreb.ini not saved"
        ;;
    startbox)
        rm "$folder/messages.txt"
        mkfifo "$folder/messages.txt"
        start_kuvo "$folder"
        wait_focused KUVO
        main=$(xdotool search --name '^Quorvane$' | head -n1)
        box=$(visible_window KUVO)
        owner=$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{ print $NF }')
        [ "$((owner))" -eq "$main" ] || fail "$row: the box is transient for $owner, not for $main"
        for name in WM_ICON_NAME _NET_WM_ICON_NAME; do
            for window in "$box" "$main"; do
                xprop -id "$window" "$name" | grep -q '= "KUVO"$' || fail "$row: $window has no $name KUVO"
            done
        done
        kill -TERM "$kuvo_pid"
        wait_end 1
        grep -q "kuvo: Cannot write \"$folder/messages.txt\": it is not a regular file." "$work/kuvo.log" \
            || fail "$row: no report on standard error: $(cat "$work/kuvo.log")"
        [ -p "$folder/messages.txt" ] || fail "$row: the pipe was replaced"
        grep -q 'Message="old"' "$folder/dreb.ini" || fail "$row: dreb.ini not saved"
        ;;
    unreadable)
        cp "$folder/dreb.ini" "$work/dreb.expected"
        cp "$folder/messages.txt" "$work/expected"
        chmod 0200 "$folder/dreb.ini" "$folder/messages.txt"
        [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$folder"
        chmod 755 "$work"
        : >"$work/kuvo.log"
        start_kuvo_as_user "$folder"
        dismiss_box
        dismiss_box
        wait_focused Quorvane
        add_message "added"
        key alt+e
        wait_end 0
        same_bytes "$folder/messages.txt" "$work/expected"
        same_bytes "$folder/dreb.ini" "$work/dreb.expected"
        printf 'added\r\n' >"$work/expected"
        same_bytes "$folder/messages.txt.new" "$work/expected"
        grep -q 'Message="added"' "$folder/dreb.ini.new" || fail "$row: dreb.ini.new holds $(cat "$folder/dreb.ini.new")"
        said_not_written messages.txt
        said_not_written dreb.ini
        ;;
    ioerror)
        cp "$folder/dreb.ini" "$work/dreb.expected"
        cp "$folder/messages.txt" "$work/expected"
        : >"$work/kuvo.log"
        (cd "$folder" && LD_PRELOAD=$readerror ASAN_OPTIONS=verify_asan_link_order=0 exec "$kuvo") >"$work/kuvo.log" 2>&1 &
        kuvo_pid=$!
        pids+=("$kuvo_pid")
        # The settings' box first, then the list's, once every window is there.
        dismiss_box
        wait_focused KUVO
        kill -TERM "$kuvo_pid"
        wait_end 0
        same_bytes "$folder/messages.txt" "$work/expected"
        same_bytes "$folder/dreb.ini" "$work/dreb.expected"
        [ ! -e "$folder/messages.txt.new" ] || fail "$row: an empty list was kept beside"
        grep -q 'Interval=30' "$folder/dreb.ini.new" || fail "$row: dreb.ini.new holds $(cat "$folder/dreb.ini.new")"
        said_not_written messages.txt
        said_not_written dreb.ini
        ;;
    fsize)
        cp "$folder/messages.txt" "$work/expected"
        start_kuvo "$folder"
        wait_focused Quorvane
        # Once it runs: starting up writes caches larger than that.
        prlimit --pid "$kuvo_pid" --fsize=$(($(stat -c %s "$folder/messages.txt") + 10)):
        add_message "past the limit of the file size"
        key alt+e
        wait_focused KUVO
        running
        [ "$(ls "$folder")" = "$(printf 'dreb.ini\nmessages.txt')" ] || fail "$row: the folder holds $(ls "$folder")"
        same_bytes "$folder/messages.txt" "$work/expected"
        dismiss_box
        running
        prlimit --pid "$kuvo_pid" --fsize=unlimited:
        key alt+e
        wait_end 0
        printf 'caf\351 8-bit\r\nmix\342\202\254 and \351\r\npast the limit of the file size\r\n' >"$work/expected"
        same_bytes "$folder/messages.txt" "$work/expected"
        ;;
    twocopies)
        long_list 100000 >"$folder/messages.txt"
        cp "$folder/messages.txt" "$work/expected"
        # Sorted first, so that every byte of the file moves.
        { printf 'aa the first\r\n'; cat "$work/expected"; } >"$work/added"
        if [ "$(id -u)" -eq 0 ]; then
            chown 65534:65534 "$folder/dreb.ini" "$folder/messages.txt"
            chmod 755 "$work"
        else
            chmod 0555 "$folder"
        fi
        : >"$work/kuvo.log"
        start_kuvo_as_user "$folder"
        first=$kuvo_pid
        wait_focused Quorvane
        add_message "aa the first"
        # Readers that lock the file, four at once, while one copy saves it in place.
        rm -f "$work/stop"
        readers=()
        for n in 1 2 3 4; do
            (
                mixed=0 reads=0
                until [ -e "$work/stop" ]; do
                    flock -s "$folder/messages.txt" cat "$folder/messages.txt" >"$work/read$n"
                    reads=$((reads + 1))
                    cmp -s "$work/read$n" "$work/expected" || cmp -s "$work/read$n" "$work/added" \
                        || mixed=$((mixed + 1))
                done
                echo "$reads $mixed" >"$work/reads$n"
            ) &
            readers+=($!)
            pids+=($!)
        done
        kill -TERM "$first"
        wait_end 0
        touch "$work/stop"
        wait "${readers[@]}"
        reads=0 mixed=0
        for n in 1 2 3 4; do
            read -r r m <"$work/reads$n"
            reads=$((reads + r)) mixed=$((mixed + m))
        done
        echo "$row: $reads locked reads during and after the save, $mixed of them mixed"
        [ "$mixed" -eq 0 ] || fail "$row: $mixed locked reads saw the file half written"
        same_bytes "$folder/messages.txt" "$work/added"
        # Two copies, one with an entry more, ended together.
        cp "$work/expected" "$folder/messages.txt"
        start_kuvo_as_user "$folder"
        first=$kuvo_pid
        wait_focused Quorvane
        start_kuvo_as_user "$folder"
        wait_for 20 sh -c "[ \$(xdotool search --onlyvisible --name '^Quorvane\$' | wc -l) -eq 2 ]" \
            || fail "$row: the second copy did not come up"
        wait_focused Quorvane
        add_message "aa the first"
        kill -TERM "$first" "$kuvo_pid"
        wait_end 0
        kuvo_pid=$first
        wait_end 0
        cmp -s "$folder/messages.txt" "$work/expected" || same_bytes "$folder/messages.txt" "$work/added"
        ;;
    startlost)
        cp "$folder/messages.txt" "$work/expected"
        for settings in missing invalid; do
            if [ "$settings" = missing ]; then
                rm -f "$folder/dreb.ini"
            else
                printf 'Interval=0x\r\n' >"$folder/dreb.ini"
            fi
            start_kuvo "$folder"
            wait_focused KUVO
            xdotool windowclose "$(xdotool search --name '^Quorvane$' | head -n1)"
            dismiss_box
            wait_end 0
            grep -q 'Interval=30' "$folder/dreb.ini" || fail "$row: $settings: dreb.ini not saved"
            same_bytes "$folder/messages.txt" "$work/expected"
        done
        ;;
    screens)
        cp "$folder/dreb.ini" "$work/expected"
        cp "$folder/messages.txt" "$work/expected-list"
        for screen in 1 5 -1 99999999999999999999; do
            status=0
            (cd "$folder" && DISPLAY="$DISPLAY.$screen" "$kuvo") >"$work/kuvo.log" 2>&1 || status=$?
            no_sanitizer_report "$work/kuvo.log"
            [ "$status" -eq 1 ] || fail "$row: .$screen: kuvo ended with exit code $status: $(cat "$work/kuvo.log")"
            [ "$(cat "$work/kuvo.log")" = "kuvo: cannot open an X11 display; KUVO needs one (on a Wayland session, XWayland)." ] \
                || fail "$row: .$screen: kuvo said $(cat "$work/kuvo.log")"
            same_bytes "$folder/dreb.ini" "$work/expected"
            same_bytes "$folder/messages.txt" "$work/expected-list"
        done
        ;;
    esac
    echo "$row: as it should be"
done

# Last, as they take the desktop down; each has one of its own.
for row in xkilled xkilledfailing; do
    [[ " ${rows[*]} " = *" $row "* ]] || continue
    if [ "$row" != xkilled ]; then
        start_x
    fi
    fixtures
    start_kuvo "$folder"
    wait_focused Quorvane
    case $row in
    xkilled)
        add_message "saved without X"
        key alt+m
        wait_focused Messages
        key Escape
        wait_focused Quorvane
        kill "$xvfb_pid"
        wait_end 1
        printf 'caf\351 8-bit\r\nmix\342\202\254 and \351\r\nsaved without X\r\n' >"$work/expected"
        same_bytes "$folder/messages.txt" "$work/expected"
        grep -q 'Message="saved without X"' "$folder/dreb.ini" || fail "$row: dreb.ini not saved"
        ;;
    xkilledfailing)
        cp "$folder/messages.txt" "$work/expected"
        rm "$folder/dreb.ini"
        mkfifo "$folder/dreb.ini"
        kill "$xvfb_pid"
        wait_end 1
        same_bytes "$folder/messages.txt" "$work/expected"
        [ -p "$folder/dreb.ini" ] || fail "$row: the pipe was replaced"
        # Saved, and reported, while the program was whole: before Qt's X11 plug-in, which
        # says the connection broke as it calls exit().
        report=$(grep -n "^kuvo: Cannot write \"$folder/dreb.ini\": it is not a regular file.\$" "$work/kuvo.log" \
            | cut -d: -f1) || fail "$row: no report on standard error: $(cat "$work/kuvo.log")"
        broke=$(grep -n "The X11 connection broke" "$work/kuvo.log" | cut -d: -f1) \
            || fail "$row: Qt did not say the connection broke: $(cat "$work/kuvo.log")"
        [ "$report" -lt "$broke" ] || fail "$row: saved only at exit: $(cat "$work/kuvo.log")"
        ;;
    esac
    echo "$row: as it should be"
done
echo PASS
