#!/bin/bash
# A flood of reports: ten batches of 10,000 slider changes, each between an
# acknowledged source text of its own and an "Encode", every batch queued
# whole before the loop takes any of it; then 10,000 more with an "Encode"
# and the close request queued behind them. Every report is handled once and
# in order (each Encode runs after its batch's source, and before the close),
# the result is 0, and the heap comes back to where it was before the flood.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
use_recording_encoder

# A first, small batch warms the toolkit's caches before the mark.
steps=('[' source flood-0 slide 1000 encode ']' memory-mark)
for k in $(seq 1 10); do steps+=('[' source "flood-$k" slide 10000 encode ']'); done
steps+=(memory-back 256 '[' slide 10000 encode close ']')

status=0
timeout 240 "$driver" "${steps[@]}" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -s "$scratch/stdout" ] || fail "standard output is not empty"
sources=$(tr '\0\n' ' \n' <"$ARGRECORDER_LOG" | cut -d' ' -f1 | tr '\n' ' ')
expected="flood-0 $(printf 'flood-%s ' $(seq 1 10))flood-10 "
[ "$sources" = "$expected" ] || fail "the encodes ran with sources '$sources'"
grep 'heap in use' "$scratch/stderr"
echo "ok"
