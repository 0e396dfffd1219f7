#!/bin/bash
# valgrind's memcheck over a whole run of the program offscreen: the window
# opens, the fields, the codec groups, the slider, "Abort" and a kill command
# are reported, "Encode" runs a recording encoder, and the window is closed.
# No invalid read or write, no use of uninitialised memory, no definite leak.
# Skipped (77) without valgrind, and in a build under AddressSanitizer, which
# valgrind cannot run.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }
if ldd "$driver" | grep -q libasan; then echo "built with AddressSanitizer"; exit 77; fi

use_recording_encoder

status=0
timeout 280 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --track-origins=yes \
    --log-file="$scratch/valgrind.log" \
    "$driver" source "in 'put'.avi" output "out put/" video 4 audio 2 slide 50 kill abort \
    encode '[' slide 100 video 1 encode close ']' >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "ERROR SUMMARY: 0 errors" "$scratch/valgrind.log" || fail "memcheck found errors"
{
    printf '%s\0' "in 'put'.avi" -o "out put" -ovc xvid -xvidencopts bitrate=900 -oac pcm; echo
    printf '%s\0' "in 'put'.avi" -o "out put" -ovc x264 -x264encopts \
        preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto -oac pcm; echo
} >"$scratch/expected.log"
cmp -s "$ARGRECORDER_LOG" "$scratch/expected.log" || fail "the encoder got: $(od -An -c "$ARGRECORDER_LOG")"
grep -E "ERROR SUMMARY|definitely lost" "$scratch/valgrind.log"
echo "ok"
