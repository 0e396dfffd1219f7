#!/bin/bash
# No mencoder on PATH: the shell's "not found" goes to standard error, the
# window stays open, and a later "Encode" runs the command line again (this
# time an encoder has been put on PATH meanwhile, and it is called once).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
mkdir -p "$scratch/bin"
export QT_QPA_PLATFORM=offscreen ARGRECORDER_LOG="$scratch/calls.log"

status=0
timeout 120 env PATH="$scratch/bin" "$driver" \
    source "in put.avi" output "out'put.avi" \
    encode expect-open \
    put-encoder "$argrecorder" "$scratch/bin" \
    encode expect-open close >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -s "$scratch/stdout" ] || fail "standard output is not empty: $(cat "$scratch/stdout")"
[ "$(grep -c 'mencoder: not found' "$scratch/stderr")" -eq 1 ] || fail "no single 'mencoder: not found'"
printf '%s\0' "in put.avi" -o "out'put.avi" -ovc lavc -ffourcc DX50 -oac mp3lame >"$scratch/expected.log"
echo >>"$scratch/expected.log"
cmp -s "$ARGRECORDER_LOG" "$scratch/expected.log" ||
    fail "the second Encode did not run the command once: $(od -An -c "$ARGRECORDER_LOG")"
echo "ok"
