#!/bin/bash
# Where the toolkit cannot start, the program writes the one report line of
# muimaster.library and ends normally: never through Qt's abort, with no core
# file left in its working directory and nothing on standard error, also when
# the display takes the connection and never answers. Where it can start, on
# a platform named in capitals, the window opens.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
cd "$scratch"
ulimit -c unlimited 2>/dev/null || true

expected='EXCEPTION: " ERR"; Failed to open muimaster.library.'
failures=0

report() {
    echo "FAIL ($1): $2"
    failures=$((failures + 1))
}

# Runs the program with no display but the environment assignments given
# after the case's name.
refused() {
    local what=$1
    shift
    rm -f core core.*
    local status=0
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" >stdout 2>stderr || status=$?
    if [ "$status" -ne 0 ]; then
        report "$what" "exit status $status, expected 0"
    fi
    if ! printf '%s\n' "$expected" | cmp -s - stdout; then
        report "$what" "standard output was: $(cat -A stdout)"
    fi
    if compgen -G 'core*' >/dev/null; then
        report "$what" "left a core dump"
    fi
    if [ -s stderr ]; then
        report "$what" "standard error was: $(cat stderr)"
    fi
}

# A display number where no server is, nor its socket or lock file.
free_display() {
    local n
    for n in $(seq 200 999); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] ||
            grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix || { echo ":$n"; return; }
    done
    fail "no free display number"
}

refused "no display"
refused "a display nobody listens on" DISPLAY="$(free_display)"
refused "a Wayland display without a compositor" WAYLAND_DISPLAY=quillvex-no-compositor
refused "an unknown platform" QT_QPA_PLATFORM=nosuchplatform
refused "xcb without a display, then nonsense" "QT_QPA_PLATFORM=xcb;nonsense"
# Platforms whose plugin loads but that find no screen here (no framebuffer,
# no DRM device), alone and first in a list.
if [ ! -e /dev/fb0 ] && [ ! -e /dev/dri ]; then
    refused "no framebuffer" QT_QPA_PLATFORM=linuxfb
    refused "no framebuffer, then offscreen" "QT_QPA_PLATFORM=linuxfb;offscreen"
    refused "no DRM device" QT_QPA_PLATFORM=eglfs
fi

# A server that takes connections and never answers: one that is stopped.
# It goes on again before the case's end, whatever ends the case, so that it
# can be ended.
start_xvfb
trap 'kill -CONT "$xvfb_pid" 2>/dev/null; end_started' EXIT
kill -STOP "$xvfb_pid"
refused "an X server that never answers" DISPLAY="$DISPLAY"
refused "xcb on an X server that never answers" QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY"
kill -CONT "$xvfb_pid"

status=0
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=Offscreen "$driver" expect-open close \
    >stdout 2>stderr || status=$?
[ "$status" -eq 0 ] || report "offscreen named in capitals" "exit status $status; standard error: $(cat stderr)"
[ ! -s stdout ] || report "offscreen named in capitals" "standard output was: $(cat stdout)"

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "ok"
