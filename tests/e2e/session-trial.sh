#!/bin/bash
# One trial of the flash on a Wayland session, headless with XWayland, in a private namespace
# as an unprivileged user: KUVO at Interval 1 and Duration DURATION on XWayland, with
# QT_QPA_PLATFORM set to PLATFORM in its environment unless that is "-"; a native Wayland
# window (fullscreen when asked) that has the focus and is typed into where the compositor
# lets a program type; COUNT flashes from Start, the first counted, timed from the X events.
# With `record`, the compositor's screen is recorded too, where it can (sway, sway-144, and
# mutter and kwin_wayland through their screen casts), or sampled in screenshots (weston).
#
#   session-trial.sh KUVO TOOLS SESSION DURATION COUNT plain|fullscreen PLATFORM [record]
#
# TOOLS is the folder of mapwatch, nativewindow, virtualkeys and remotekeys (bench/ in the
# build). KUVO "reference" tries the yardstick instead, a bare X client that flashes by the
# clock alone; "present" the one that flashes from the Present extension's completion.
#
# Prints, one line each: "shown MS X Y WIDTH HEIGHT FOCUS_TAKEN PERIOD" per flash, "typed N",
# "received N" (keys that reached the native window), "focus-out N" (times it lost the focus),
# "stderr LINE" for what KUVO wrote there, "recorded MS FRAMES WIDEST [PERIOD LEAST MOST]" per
# flash with text in the recording (how long, in how many of the compositor's frames, and the
# widest step in ms between the frames recorded around it; on mutter and kwin, which make a
# frame only where something changed, the frames are its time over the frame period, and the
# step is the one before its first; on sway, the compositor's frame period in ms as KUVO
# measured it when it ended the flash, and the least and most frames its count asks for there),
# "frame MS" (the compositor's frame time, as recorded; on sway without the frames the recorder
# dropped), "screenshots N WITH" (weston: of N
# screenshots taken while it flashed, WITH showed the flash window), "nodisplay STATUS LINES" (KUVO without an X display),
# "noseat" where the compositor has no keyboard, and "error TEXT" when the trial could not be
# made.
set -euo pipefail
e2e=$(cd "$(dirname "$0")" && pwd)
source "$e2e/sessions.sh"
enter_private_session "$@"
source "$e2e/desktops.sh"
tools=$(realpath "$2")
if [ "$1" = reference ] || [ "$1" = present ] || [ "$1" = drawn ]; then
    kuvo=$tools/mapwatch
    program=("$kuvo" "$1" "$4")
else
    kuvo=$(realpath "$1")
    program=("$kuvo")
fi
session=$3 duration=$4 count=$5 fullscreen=$6 platform=$7 record=${8:-}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # KUVO_TRIAL_LOGS, a folder the session's user may write to, keeps each trial's files:
    # what every program of the session wrote, and the recording.
    if [ -n "${KUVO_TRIAL_LOGS:-}" ]; then
        local kept
        kept=$(mktemp -d "$KUVO_TRIAL_LOGS/$session-$duration-XXXXXX")
        (cd "$work" && find . -path ./runtime -prune -o -type f -exec cp --parents {} "$kept" \;) || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
error() {
    echo "error $*"
    exit 0
}

[ -x "$kuvo" ] && [ -x "$tools/mapwatch" ] \
    || error "user $session_user cannot run $kuvo and $tools/mapwatch: a folder above them is closed to others"
# Kwin offers its screencast protocol only to the programs its desktop files name, unless this
# is in its environment (a switch of kwin's own, for tests).
[ "$record" = record ] && [ "$session" = kwin_wayland ] && export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
start_session "$session" 2>"$work/error" || error "$(head -n1 "$work/error")"
trial="$work/trial"
mkdir "$trial"
printf 'SaveSettings=false\r\nMessage="Flash"\r\nInterval=1\r\nDuration=%s\r\n' "$duration" >"$trial/dreb.ini"
kuvo_env=(-u QT_QPA_PLATFORM)
[ "$platform" = - ] || kuvo_env=(QT_QPA_PLATFORM="$platform")
(cd "$trial" && exec env "${kuvo_env[@]}" "${program[@]}") >"$trial/kuvo.out" 2>"$trial/kuvo.err" &
kuvo_pid=$!
pids+=("$kuvo_pid")
main_window() { xdotool search --onlyvisible --name '^Quorvane$' | head -n1 | grep .; }
wait_for 20 main_window || error "no main window on XWayland: $(head -n3 "$trial/kuvo.err")"
main=$(main_window)

# Mutter and kwin hand their screen to a program through PipeWire, which a session manager
# links: both run here as in a user's session. The same middle of the screen as on sway, as
# mutter's screen cast (bench/screencast.cpp) or kwin's screencast protocol (bench/kwincast.cpp)
# makes it, each frame with the time the compositor gives it, written as wf-recorder writes
# them. They make a frame only where something changed: a flash is one frame that shows it and
# one that takes it away, the frames it was on the screen told by their times. The frame period
# comes first, while a moving picture in a native window of its own changes the screen at
# every frame, before the other window, which keeps the focus.
caster_pid=""
if [ "$record" = record ] && { [ "$session" = mutter-wayland ] || [ "$session" = kwin_wayland ]; }; then
    caster=$tools/screencast
    [ "$session" = kwin_wayland ] && caster=$tools/kwincast
    [ -x "$caster" ] || error "no $caster: it is built with the benchmark"
    session_run pipewire
    wait_for 10 pw-cli info 0 || error "pipewire did not start: $(tail -n1 "$work/session.log")"
    session_run wireplumber
    "$caster" 320 256 640 512 >"$work/cast" 2>"$work/cast.err" &
    pids+=($!)
    wait_for 10 grep -q '^node' "$work/cast" || error "no screen cast: $(head -n1 "$work/cast.err")"
    # The stream offers a frame rate from 1 to the screen's: asked for none, it would send one
    # frame a second.
    gst-launch-1.0 -e pipewiresrc path="$(awk '{ print $2 }' "$work/cast")" ! "video/x-raw,max-framerate=60/1" \
        ! videoconvert ! avenc_ffv1 ! matroskamux ! filesink location="$work/screen.mkv" >"$work/recorder.log" 2>&1 &
    caster_pid=$!
    pids+=("$caster_pid")
    timeout 1.5 gst-launch-1.0 videotestsrc pattern=ball is-live=true \
        ! video/x-raw,framerate=120/1,width=320,height=240 ! waylandsink >"$work/ball.log" 2>&1 || true
    # Kwin 5.27's virtual output makes its frames without telling its screencast, which then
    # sends none: the trial goes on without a recording, and says so.
    if ! wait_for 2 sh -c "[ \"\$(stat -c %s '$work/screen.mkv')\" -gt 1000 ]"; then
        echo "error the screen cast sent no frame while a picture moved"
        kill "$caster_pid"
        caster_pid=""
    fi
fi

# The other window comes after KUVO's, as a user turns to another program: the compositor
# gives a new window the focus.
mode=()
[ "$fullscreen" = fullscreen ] && mode=(fullscreen)
QT_QPA_PLATFORM=wayland "$tools/nativewindow" "${mode[@]}" >"$work/native" 2>"$work/native.err" &
pids+=($!)
if [ "$session" = weston-wayland ]; then
    # Weston's headless backend has no seat: no window has the keyboard focus there.
    wait_for 10 grep -q painted "$work/native" \
        || error "the native window was never painted: $(head -n2 "$work/native.err")"
    echo noseat
else
    wait_for 10 grep -q focused "$work/native" \
        || error "the native window never had the focus: $(head -n2 "$work/native.err")"
fi

priority=()
chrt -f 10 true 2>/dev/null && priority=(chrt -f 10)
"${priority[@]}" "$tools/mapwatch" fScreen "$count" >"$work/shown" 2>"$work/mapwatch.err" &
watch_pid=$!
pids+=("$watch_pid")
wait_for 10 test -s "$work/shown" || error "no flash window on XWayland: $(cat "$work/mapwatch.err")"

recorder_pid=""
# The part of the screen sway's recorder takes: x,y WxH.
recorded_area="560,448 160x128"
# ffmpeg's crop of the recording to where the flash stood in it.
flash_in_recording() {
    grep -v '^#' "$work/shown" | awk -v area="$recorded_area" '
        { split(area, a, /[, x]/)
          left = $2 > a[1] ? $2 : a[1]; top = $3 > a[2] ? $3 : a[2]
          right = $2 + $4 < a[1] + a[3] ? $2 + $4 : a[1] + a[3]
          bottom = $3 + $5 < a[2] + a[4] ? $3 + $5 : a[2] + a[4]
          if (right > left && bottom > top) printf "crop=%d:%d:%d:%d\n", right - left, bottom - top, left - a[1], top - a[2]
          exit }'
}
if [ "$record" = record ] && [[ $session = sway* ]]; then
    # The middle of the screen only, where the flash's text stands: copying and encoding the
    # whole screen at every frame keeps the compositor and XWayland busy enough to move the X
    # side's times by tens of milliseconds, and a recorder that encodes 640x512 at every frame
    # falls behind on a busy machine and drops frames around most flashes (two processors
    # beside five busy loops).
    # Every frame the compositor makes (-D), not only those it was damaged for, with its time:
    # in NUT, which keeps it to 1/90000 s, where Matroska would round it to the millisecond, too
    # coarse for the frame period over the few frames of a flash. Through a pipe: written to a
    # file, ffmpeg keeps 256 KiB before it writes, some ten seconds of this screen, and the end
    # of the recording could not be watched for as it is written (below).
    mkfifo "$work/screen.fifo"
    cat "$work/screen.fifo" >"$work/screen.nut" &
    writer_pid=$!
    pids+=("$writer_pid")
    wf-recorder -D -g "$recorded_area" -c ffv1 -m nut -f "$work/screen.fifo" >"$work/recorder.log" 2>&1 &
    recorder_pid=$!
    pids+=("$recorder_pid")
    # It names its stream once the first frame is in.
    wait_for 10 grep -q "Stream #0" "$work/recorder.log" || error "wf-recorder did not record: $(tail -n1 "$work/recorder.log")"
fi

shooter_pid=""
if [ "$record" = record ] && [ "$session" = weston-wayland ]; then
    # Weston records nothing for a program, but takes a screenshot of the frame it paints next,
    # one after the other here (some 4 a second): the share of them with the flash in it tells
    # how long it stays on the screen.
    mkdir "$work/shots"
    (cd "$work/shots" && until [ -e "$work/shots-stop" ]; do weston-screenshooter >/dev/null 2>&1 || break; done) &
    shooter_pid=$!
    pids+=("$shooter_pid")
fi

# The keys go to the native window through the compositor: a virtual keyboard on wlroots,
# mutter's remote desktop on GNOME. One keyboard with one keymap for the whole trial, as a
# user's: each keymap new to the seat is compiled by XWayland, which serves no X client
# meanwhile, for longer than a frame, and a wtype for every few seconds of typing held up a
# flash's map or unmap now and then, which then showed a frame more (docs/bench-wayland.md).
keys=""
case $session in
sway | sway-144) keys=virtualkeys ;;
mutter-wayland) keys=remotekeys ;;
esac
typist_pid=""
if [ -n "$keys" ]; then
    "$tools/$keys" "$work/stop" "$work/ready" >"$work/typed" 2>"$work/keys.err" &
    typist_pid=$!
    pids+=("$typist_pid")
    # Its keyboard is new to the seat, and the window gets no key until its client has asked
    # for that keyboard: a letter pressed before then is lost to it (one run in ten, the first
    # letter, under load). The letters wait for a Shift seen in the window.
    wait_for 10 grep -qx 'key ' "$work/native" \
        || error "no key reached the native window: $(head -n2 "$work/keys.err")"
    touch "$work/ready"
fi

# Started as a user starts it, with Enter in its main window, which does not have the focus.
xdotool key --window "$main" Return 2>/dev/null
status=0
wait_for $((count * (2 + duration / 1000) + 10)) sh -c "! kill -0 $watch_pid" || status=1
touch "$work/shots-stop"
# Ended before the typist and the recorder, which may take seconds more: a flash after the
# last one watched would be in the recording too.
if ! kill "$kuvo_pid" 2>/dev/null; then
    # Ended by itself: said, with its status and what it wrote, instead of a trial that ends
    # here without a word.
    ended=0
    wait "$kuvo_pid" || ended=$?
    echo "error KUVO ended by itself during the trial, with status $ended: $(tail -n3 "$trial/kuvo.err" | tr '\n' ' ')"
fi
wait "$kuvo_pid" 2>/dev/null || true
# The recorder writes its frames some way behind the compositor, the more so on a busy machine
# (a quarter of a second and more under overload), and what it has not written when interrupted
# is lost: a last flash it had not reached yet would be missing from the recording, or short.
# So its file is read as it grows, from here on, and it is interrupted once that shows the
# screen after the last flash. Where a flash never comes, the wait ends at its bound, and the
# count of flashes in the recording says so.
reader_pid=""
if [ -n "$recorder_pid" ]; then
    # Where the flash stood, in the recorded part of the screen.
    crop=$(flash_in_recording) || true
    if [ "$status" = 0 ] && [ -n "$crop" ]; then
        # Through a pipe that follows the file until the recorder has ended, which ffmpeg reads as
        # it comes (asked to look at no more of it than it must before it begins). Printed in
        # ffmpeg's log, which is written at once, where a file of its own is written in blocks;
        # "repeat", since the log would fold the same line twice into one.
        tail -c +1 --pid="$writer_pid" -f "$work/screen.nut" \
            | ffmpeg -nostdin -hide_banner -nostats -loglevel repeat+info -f nut -probesize 32 -analyzeduration 0 \
                -i - -fps_mode passthrough -vf "$crop,signalstats,metadata=print:key=lavfi.signalstats.UMAX" \
                -f null - 2>"$work/written" &
        reader_pid=$!
        pids+=("$reader_pid")
    fi
fi
# Whether the recorder has written the frame that took the last of the flashes away.
all_written() {
    awk -v count="$count" '/UMAX=/ { sub(/.*UMAX=/, ""); on = $1 >= 200; if (was && !on) ended++; was = on }
                           END { exit ended < count }' "$work/written"
}
touch "$work/stop"
if [ -n "$typist_pid" ]; then
    wait_for 10 test -s "$work/typed" || echo "error the typist failed: $(cat "$work/keys.err" 2>/dev/null)"
    wait_for 10 sh -c "[ \"\$(grep -c '^key .' '$work/native')\" -ge $(cat "$work/typed") ]" || true
fi
if [ -n "$recorder_pid" ]; then
    if [ -n "$reader_pid" ]; then
        wait_for 30 all_written || true
        kill "$reader_pid" 2>/dev/null || true
    fi
    # It writes the end of its file when interrupted; one that does not end is lost.
    kill -INT "$recorder_pid"
    wait_for 10 sh -c "! kill -0 $recorder_pid" || { kill -KILL "$recorder_pid"; echo "error wf-recorder did not end"; }
    # The rest of the file, through the pipe.
    wait "$writer_pid" || true
fi
if [ -n "$caster_pid" ]; then
    # Likewise, at the end of its stream (-e).
    kill -INT "$caster_pid"
    wait_for 10 sh -c "! kill -0 $caster_pid" || { kill -KILL "$caster_pid"; echo "error the screen cast's recorder did not end"; }
fi

grep -v '^#' "$work/shown" | sed 's/^/shown /' || true
[ "$status" = 0 ] || echo "error not all $count flashes were shown: $(cat "$work/mapwatch.err")"
[ -n "$typist_pid" ] && echo "typed $(cat "$work/typed")"
echo "received $(grep -c '^key .' "$work/native" || true)"
echo "focus-out $(grep -c '^focus-out' "$work/native" || true)"
sed 's/^/stderr /' "$trial/kuvo.err"

if [ -n "$recorder_pid" ]; then
    # A flash's frames in the recording: the text is blue, which is the only thing on this
    # screen with a high blue-difference chroma.
    crop=$(flash_in_recording) || true
    [ -n "$crop" ] || echo "error the flash is not in the recorded part of the screen ($recorded_area)"
    # Each frame at its own time (passthrough), in the recording's own units: ffmpeg prints the
    # time in seconds to six digits only. The recorder may take one compositor frame more than
    # once, which then has the time of the one before.
    unit=$(ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "$work/screen.nut") \
        || echo "error ffprobe: no time base in the recording"
    ffmpeg -nostdin -loglevel error -i "$work/screen.nut" -fps_mode passthrough \
        -vf "${crop:-null},signalstats,metadata=print:key=lavfi.signalstats.UMAX:file=-" -f null - \
        >"$work/frames" 2>"$work/ffmpeg.err" || echo "error ffmpeg: $(head -n1 "$work/ffmpeg.err")"
    # Per flash: how long it was recorded, in how many frames; the widest step between the
    # frames recorded from the one before its first to its first without it (a step of two
    # frames is a frame the recorder dropped); and how many frames KUVO's count asks for there,
    # with the frame period it had measured then. KUVO copies the compositor's frames with the
    # times the recorder is given too, from the first the compositor draws after the flash's
    # map was asked for to the one after its last, and measures the period over the frames of
    # this flash so far and of the seven before it, a step of 1 3/4 frames or more counted as
    # two (here, frames of the recording's typical step); at each frame it takes down the window once
    # the frames shown are at least the whole number nearest to Duration at that period. On a
    # busy machine sway paints late, some 19 ms a frame for a second and 16.7 the next, and the
    # period KUVO measured may cross the half frame while a flash is up: its count is replayed
    # here from the recorded frames. Only whether its first copy of a flash was the frame that
    # showed it or the one before (the compositor drew one before the map had reached it) cannot
    # be seen in the recording: the count is replayed for each way the last eight flashes may
    # have begun, and is a range where they differ, near the half frame. Not what KUVO does when
    # a copy does not come: the count goes on as if it had, so that a flash the program ends a
    # frame early or late is found.
    awk -v unit="$unit" -v duration="$duration" '
        BEGIN { split(unit, q, "/"); unit = q[1] / q[2] }
        /pts:/ { sub(/.*pts:/, ""); t = $1 * unit }
        /UMAX=/ { sub(/.*UMAX=/, ""); on = $1 >= 200
                  if (n && t == at[n]) next
                  at[++n] = t
                  if (on && !shown) { shown = 1; from[flash + 1] = n; frames = 0 }
                  if (on) frames++
                  if (!on && shown) { count[++flash] = frames; to[flash] = n; shown = 0 } }
        function wanted(frame,    k) {
            if (duration <= 0) return 0
            k = frame ? int(duration / frame + 0.5) : 1
            return k < 1 ? 1 : k
        }
        # Step i in ms, and in frames of the recording s typical step.
        function ms(i) { return (at[i] - at[i - 1]) * 1000 }
        function stepFrames(i,    k) { k = int(ms(i) / typical + 0.25); return k < 1 ? 1 : k }
        END { for (i = 2; i <= n; i++) if (++seen[int(ms(i) + 0.5)] > seen[common]) common = int(ms(i) + 0.5)
              for (i = 2; i <= n; i++) if (ms(i) < 1.5 * common) { typical += ms(i); near++ }
              typical = near ? typical / near : 16.667
              # Each flash as a span of KUVO s copies: from its first frame to the one after its
              # last, and the step before its first.
              for (f = 1; f <= flash; f++) {
                  spanTime[f] = spanFrames[f] = 0
                  for (i = from[f] + 1; i <= to[f]; i++) { spanTime[f] += ms(i); spanFrames[f] += stepFrames(i) }
                  leadTime[f] = from[f] > 1 ? ms(from[f]) : 0
                  leadFrames[f] = from[f] > 1 ? stepFrames(from[f]) : 0
              }
              for (f = 1; f <= flash; f++) {
                  low = high = 0
                  first = f > 7 ? f - 7 : 1
                  for (mask = 0; mask < 2 ^ (f - first + 1); mask++) {
                      time = steps = 0
                      for (j = first; j <= f; j++) {
                          lead = int(mask / 2 ^ (j - first)) % 2
                          time += lead * leadTime[j]; steps += lead * leadFrames[j]
                          if (j < f) { time += spanTime[j]; steps += spanFrames[j] }
                      }
                      shownFrames = 1
                      want = steps && shownFrames >= wanted(time / steps) ? 1 : 0
                      for (i = from[f] + 1; i <= n && !want; i++) {
                          time += ms(i); steps += stepFrames(i); shownFrames += stepFrames(i)
                          if (shownFrames >= wanted(time / steps)) want = shownFrames
                      }
                      # Past the recording: more frames than it holds.
                      if (!want) want = shownFrames + 1
                      if (!mask) asked = steps ? time / steps : 0
                      if (!low || want < low) low = want
                      if (want > high) high = want
                  }
                  widest = 0
                  for (i = from[f] > 1 ? from[f] : 2; i <= to[f]; i++) if (ms(i) > widest) widest = ms(i)
                  printf "recorded %.2f %d %.2f %.2f %d %d\n", (at[to[f]] - at[from[f]]) * 1000, count[f], widest, asked,
                      low, high
              } }' "$work/frames"
    # The compositor's frame as it paints it, which may not be its mode's: the mean step between
    # the frames recorded, but for those of a frame the recorder dropped (near two frames or
    # more, from the commonest), which on a busy machine would make it longer by a tenth.
    awk -v unit="$unit" 'BEGIN { split(unit, q, "/"); unit = q[1] / q[2] }
         /pts:/ { sub(/.*pts:/, ""); t = $1 * unit; if (!n || t != at[n]) at[++n] = t }
         END { for (i = 2; i <= n; i++) if (++seen[step = int((at[i] - at[i - 1]) * 1000 + 0.5)] > seen[common]) common = step
               for (i = 2; i <= n; i++) if ((at[i] - at[i - 1]) * 1000 < 1.5 * common) { sum += (at[i] - at[i - 1]) * 1000; near++ }
               if (near) printf "frame %.2f\n", sum / near }' "$work/frames"
fi

if [ -n "$caster_pid" ]; then
    # Read as sway's recording is: the text's blue in the flash's place.
    read -r x y w h < <(grep -v '^#' "$work/shown" | awk '{ print $2 - 320, $3 - 256, $4, $5; exit }')
    ffmpeg -nostdin -loglevel error -i "$work/screen.mkv" -fps_mode passthrough \
        -vf "crop=$w:$h:$x:$y,signalstats,metadata=print:key=lavfi.signalstats.UMAX:file=-" -f null - \
        >"$work/frames" 2>"$work/ffmpeg.err" || echo "error ffmpeg: $(head -n1 "$work/ffmpeg.err")"
    # The compositor's frame period: the mean of the steps between frames near the commonest,
    # the moving picture's (steps a frame or two late, when the machine is busy, left out). A
    # flash was on the screen from the frame that showed it to the one that took it away: that
    # time in frames is its count (and the last field, the step from the frame before it).
    paste - - <"$work/frames" | awk '
        { sub(/.*pts_time:/, "", $3); sub(/.*UMAX=/, "", $4)
          if (n && $3 == t[n]) next
          t[++n] = $3; on[n] = $4 >= 200 }
        END {
            for (i = 2; i <= n; i++) {
                step = int((t[i] - t[i - 1]) * 1000 + 0.5)
                if (++steps[step] > steps[common]) common = step
            }
            for (i = 2; i <= n; i++) {
                step = (t[i] - t[i - 1]) * 1000
                if (step >= common - 1.5 && step <= common + 1.5) { sum += step; near++ }
            }
            if (!near) exit
            period = sum / near / 1000
            for (i = 2; i <= n; i++) {
                if (on[i] && !on[i - 1]) start = i
                if (!on[i] && on[i - 1] && start) {
                    shown = t[i] - t[start]
                    printf "recorded %.2f %d %.2f\n", shown * 1000, int(shown / period + 0.5),
                        (t[start] - t[start - 1]) * 1000
                }
            }
            printf "frame %.2f\n", period * 1000 }'
fi

if [ -n "$shooter_pid" ]; then
    wait "$shooter_pid" 2>/dev/null || true
    # Black in the middle of the flash's place: KUVO's background there, and the bare X
    # client's blue, whose pixels come with no alpha, as weston's screenshots store it; the
    # screen there is grey otherwise (weston's background, the native window).
    read -r x y w h < <(grep -v '^#' "$work/shown" | awk '{ print $2, $3, $4, $5; exit }')
    shots=0 with=0
    for shot in "$work"/shots/*.png; do
        [ -e "$shot" ] || continue
        sum=$(ffmpeg -nostdin -loglevel error -i "$shot" -vf "crop=1:1:$((x + w / 2)):$((y + h / 2))" \
            -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | awk 'NF == 3 { print $1 + $2 + $3 }')
        [ -n "$sum" ] || continue
        shots=$((shots + 1))
        [ "$sum" -ge 30 ] || with=$((with + 1))
    done
    echo "screenshots $shots $with"
fi

[ "$1" != reference ] && [ "$1" != present ] || exit 0
# A Wayland session without XWayland: one line to say so, and status 1.
nodisplay=0
(cd "$work" && env -u DISPLAY "$kuvo") >"$work/nodisplay.out" 2>"$work/nodisplay.err" || nodisplay=$?
echo "nodisplay $nodisplay $(wc -l <"$work/nodisplay.err") $(wc -c <"$work/nodisplay.out") $(head -n1 "$work/nodisplay.err")"
