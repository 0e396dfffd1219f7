# shellcheck shell=bash
# Helpers for the whole-program cases: a new scratch directory, the failure
# report, a short clip, the recording encoder on PATH for the cases the
# program driver runs offscreen, and, for the cases that run the program as a
# user does, an X display of their own with a window manager, the program on
# that display with Debian's encoder, and the waits between the user's steps.
#
# A case sources this file with the program, the recording encoder and its
# scratch directory as $1, $2 and $3; the program driver is $QUILLVEX_DRIVER.
set -euo pipefail

program=$(realpath "$1")
argrecorder=$(realpath "$2")
scratch=$(realpath -m "$3")
# shellcheck disable=SC2034  # read by the cases
driver=${QUILLVEX_DRIVER:-}
title="Quillvex 0.1 Alpha"

fail() {
    echo "FAIL: $*"
    for log in stderr encoder.out wm.log xvfb.log valgrind.log; do
        [ -s "$scratch/$log" ] && { echo "--- $log:"; tail -n 60 "$scratch/$log"; }
    done
    exit 1
}

# Everything started here is ended when the case ends, however it ends.
started=()
end_started() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap end_started EXIT

rm -rf "$scratch"
mkdir -p "$scratch"
# The toolkit's runtime directory is the case's own (without one it would
# make one in /tmp as it starts).
mkdir -m 0700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"

# Waits up to $1 seconds until the command after it succeeds.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# An X server of the case's own, on the first free number, taken only once a
# client can connect to it (a new one is started otherwise); it does not reset
# when its last client leaves. Sets DISPLAY and xvfb_pid.
start_xvfb() {
    local attempt
    for attempt in 1 2 3; do
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" >>"$scratch/xvfb.log" 2>&1 &
        xvfb_pid=$!
        started+=("$xvfb_pid")
        if wait_for 30 grep -q '^[0-9]' "$scratch/display"; then
            DISPLAY=":$(head -n 1 "$scratch/display")"
            export DISPLAY
            wait_for 10 xdotool getdisplaygeometry && return
        fi
        echo "attempt $attempt: no client could connect to display ${DISPLAY:-(none)}" >>"$scratch/xvfb.log"
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    fail "Xvfb did not start"
}

# A display of the case's own (start_xvfb) with a window manager that gives
# windows a close button; the window manager is started again until it
# answers.
start_display() {
    local wm_pid=
    start_xvfb
    local tries=300
    until wmctrl -m >/dev/null 2>&1; do
        if [ -z "$wm_pid" ] || ! kill -0 "$wm_pid" 2>/dev/null; then
            matchbox-window-manager -use_titlebar yes >>"$scratch/wm.log" 2>&1 &
            wm_pid=$!
            started+=("$wm_pid")
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the window manager did not start on $DISPLAY"
        sleep 0.1
    done
}

# A 2-second clip with a picture and a sound.
make_clip() {
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=duration=2:size=160x120:rate=25 \
        -f lavfi -i sine=duration=2 "$1" || fail "ffmpeg made no clip"
}

# The recording encoder first on PATH as "mencoder", its calls in calls.log,
# and the toolkit offscreen.
use_recording_encoder() {
    mkdir -p "$scratch/bin"
    ln -s "$argrecorder" "$scratch/bin/mencoder"
    export QT_QPA_PLATFORM=offscreen ARGRECORDER_LOG="$scratch/calls.log" PATH="$scratch/bin:$PATH"
}

# The set-up of a user's encode: a clip named "clip source.avi" and an output
# "out put's.avi" in "it's a dir" (source_path and output_path), a display,
# and the program open on it.
start_user_encode() {
    local dir="$scratch/it's a dir"
    mkdir -p "$dir"
    source_path="$dir/clip source.avi"
    # shellcheck disable=SC2034  # read by the case
    output_path="$dir/out put's.avi"
    make_clip "$source_path"
    start_display
    start_program
}

# Starts the program on the display, its standard output and error in files.
# The "mencoder" first on its PATH notes its arguments (one line per call in
# encoder.args) and runs Debian's encoder with that encoder's own messages in
# encoder.out, so that standard output holds only what the program writes.
# Each ended run appends the encoder's status to encoder.done.
start_program() {
    local real
    real=$(command -v mencoder) || fail "no mencoder installed"
    mkdir -p "$scratch/bin"
    cat >"$scratch/bin/mencoder" <<EOF
#!/bin/sh
ARGRECORDER_LOG='$scratch/encoder.args' '$argrecorder' "\$@"
status=0
'$real' "\$@" >>'$scratch/encoder.out' 2>&1 || status=\$?
echo \$status >>'$scratch/encoder.done'
EOF
    chmod +x "$scratch/bin/mencoder"
    PATH="$scratch/bin:$PATH" QT_QPA_PLATFORM=xcb "$program" >"$scratch/stdout" 2>"$scratch/stderr" &
    program_pid=$!
    started+=("$program_pid")
    window=$(timeout 30 xdotool search --sync --name "^$title\$" | head -n 1) || fail "no window appeared"
    # The keyboard goes to the window once the window manager has made it
    # the active one.
    wait_for 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "the window did not become active"
    sleep 0.5
}

# Types text into whatever has the keyboard; keys are xdotool key names.
type_text() { xdotool type --delay 20 -- "$1"; }
keys() { xdotool key --delay 80 "$@"; }

# Waits for the encoder runs to end: $1 runs in all.
wait_for_encoder() {
    wait_for 240 sh -c "[ -f '$scratch/encoder.done' ] && [ \$(wc -l <'$scratch/encoder.done') -ge $1 ]" ||
        fail "the encoder did not end"
}

# The arguments of the encoder's calls: one line per call, the arguments
# separated by " | ".
encoder_calls() {
    [ -f "$scratch/encoder.args" ] || return 0
    tr '\0' '|' <"$scratch/encoder.args" | sed -e 's/|$//' -e 's/|/ | /g'
}

# The codec names ffprobe reads from the file's streams, one a line.
stream_codecs() { ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$1"; }

# Of the whole display, once the program has drawn the keys typed so far.
screenshot() {
    sleep 1
    import -window root "$1" || fail "no screenshot"
}

# Closes the window with the window manager's close, as its close button
# does, and waits for the program to end; program_status is its exit status.
close_window() {
    wmctrl -c "$title" || fail "wmctrl found no window to close"
    local tries=300
    while kill -0 "$program_pid" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the program did not end after the close"
        sleep 0.1
    done
    program_status=0
    # shellcheck disable=SC2034  # read by the case
    wait "$program_pid" || program_status=$?
}

# Closes the window as close_window does; the program must have ended with
# status 0 and written nothing to standard output.
end_quietly() {
    close_window
    [ "$program_status" -eq 0 ] || fail "exit status $program_status"
    [ ! -s "$scratch/stdout" ] || fail "standard output: $(cat "$scratch/stdout")"
}

# Opens the file requester of the path field in row $1 (1 "Soucre", 2
# "Output") with a click on the button at the row's right end, and waits
# for the requester to have the keyboard.
open_requester() {
    click_from_top_right 24 $((23 + 29 * ($1 - 1)))
    wait_for_active "Select File"
}

# In the open requester: the path $1 typed and confirmed with Return; waits
# for the window to have the keyboard again.
confirm_requester() {
    type_text "$1"
    keys Return
    wait_for_active "$title"
}

# Clicks at a place given from the window's top right corner.
click_from_top_right() {
    local width
    width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
    xdotool mousemove --window "$window" $((width - $1)) "$2" click 1
}

# Waits for a window of the title to appear and to be the active one.
wait_for_active() {
    local id
    id=$(timeout 30 xdotool search --sync --name "^$1\$" | head -n 1) || fail "no window \"$1\" appeared"
    wait_for 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $id ]" || fail "\"$1\" did not become active"
    sleep 0.5
}
