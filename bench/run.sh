#!/bin/bash
# Runs the benchmarks of a build and prints their figures:
#
#   bench/run.sh BUILD_DIR [RUNS]
#
# RUNS (default 21) is the number of measured runs of each side of a figure
# (at most 3 of them under callgrind for the start-up's instructions).
# Start-up is measured on the offscreen platform and on a virtual X display
# (Xvfb), the encode with Debian's mencoder on a 2-second clip made by ffmpeg,
# the reports offscreen. A figure whose tools are missing is skipped with a
# note; a slow machine gives slow figures, never a failure.
set -uo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR [RUNS]}
runs=${2:-21}
bench=$build/bench
figures=$bench/bench-figures

scratch=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The toolkit's notes on standard error are kept out of the figures.
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" QT_LOGGING_RULES="default.warning=false"
log=$scratch/bench.log

figure() {
    if ! "$figures" "$@" 2>>"$log"; then
        echo "  (this figure could not be made: $(tail -3 "$log" | tr '\n' ' '))"
    fi
    echo
}

echo "Quillvex benchmarks, $runs runs of each side, $(date -u +%Y-%m-%d), $(nproc) CPUs, $(uname -r)"
echo

echo "start-up: the program (start, window built and shown, closed after its first painted"
echo "frame, end) against its twin, the same window written directly in Qt and closed the same"
echo "way; an empty window closed the same way is the floor beside them. Instructions are"
echo "counted by valgrind's callgrind and hardly move; wall time and peak RSS move with the"
echo "machine's load."
echo

startup() {
    figure startup "$1" "$bench/bench-startup-program" "$bench/bench-startup-twin" \
        "$bench/bench-startup-empty" "$runs"
}
QT_QPA_PLATFORM=offscreen startup offscreen

if command -v Xvfb >/dev/null; then
    exec 3>"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    if [ -s "$scratch/display" ]; then
        DISPLAY=":$(head -1 "$scratch/display")" QT_QPA_PLATFORM=xcb startup Xvfb
    else
        echo "start-up, Xvfb: skipped, the X server did not start"; echo
    fi
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=""
else
    echo "start-up, Xvfb: skipped, Xvfb is not installed"; echo
fi

if command -v ffmpeg >/dev/null && [ -x /usr/bin/mencoder ]; then
    clip=$scratch/clip.avi
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=duration=2:size=320x240:rate=25 \
        -f lavfi -i sine=frequency=440:duration=2 -c:v mpeg4 -c:a pcm_s16le "$clip"
    QT_QPA_PLATFORM=offscreen figure encode "$clip" "$bench/bench-stamp-encoder" "$runs"
else
    echo "encode: skipped, ffmpeg or /usr/bin/mencoder is missing"; echo
fi

QT_QPA_PLATFORM=offscreen figure reports 100000 "$runs"
exit 0
