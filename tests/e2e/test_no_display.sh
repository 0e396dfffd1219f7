#!/bin/bash
# Without a display the toolkit cannot start: the program writes the one
# report line of muimaster.library and ends normally, never through Qt's abort.
# Arguments: the program, the recording encoder, a scratch directory.
set -u

program=$(realpath "$1")
scratch=$3
mkdir -p "$scratch"
cd "$scratch" || exit 1
ulimit -c unlimited 2>/dev/null

expected='EXCEPTION: " ERR"; Failed to open muimaster.library.'
failures=0

check() {
    local what=$1
    shift
    rm -f core core.*
    "$@" >stdout.txt 2>stderr.txt
    local status=$?
    if [ "$status" -ge 128 ]; then
        echo "FAIL ($what): ended by signal $((status - 128))"
        failures=$((failures + 1))
    elif [ "$status" -ne 0 ]; then
        echo "FAIL ($what): exit status $status, expected 0"
        failures=$((failures + 1))
    fi
    if ! printf '%s\n' "$expected" | cmp -s - stdout.txt; then
        echo "FAIL ($what): standard output was:"
        cat -A stdout.txt
        failures=$((failures + 1))
    fi
    if compgen -G 'core*' >/dev/null; then
        echo "FAIL ($what): left a core dump"
        failures=$((failures + 1))
    fi
    if [ -s stderr.txt ]; then
        echo "($what) standard error:"
        cat stderr.txt
    fi
}

check "no display" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
check "unknown platform" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nosuchplatform "$program"
# Platforms whose plugin loads but that find no screen here (no framebuffer,
# no DRM device), alone and first in a list.
if [ ! -e /dev/fb0 ] && [ ! -e /dev/dri ]; then
    check "no framebuffer" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=linuxfb "$program"
    check "no framebuffer, then offscreen" env -u DISPLAY -u WAYLAND_DISPLAY "QT_QPA_PLATFORM=linuxfb;offscreen" "$program"
fi

[ "$failures" -eq 0 ] && echo "ok"
exit "$failures"
