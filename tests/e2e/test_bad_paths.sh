#!/bin/bash
# A source that does not exist, then outputs that cannot be written (in a
# directory that does not exist; on a read-only file system where one can be
# mounted): Debian's mencoder fails each time, the front end goes on with its
# pieces as they were, and a last "Encode" with only the output changed to a
# writable place encodes the clip. Nothing crashes, nothing is written to
# standard output but the encoder's own messages.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

dir="$scratch/bad paths/it's"
mkdir -p "$dir" "$scratch/read-only"
export QT_QPA_PLATFORM=offscreen
clip="$dir/clip.avi"
make_clip "$clip"
before=$(sha256sum <"$clip")

steps=(source "$dir/no such clip.avi" output "$dir/out1.avi" encode expect-open
       source "$clip" output "$dir/no such dir/out2.avi" encode expect-open)
# As root, file modes do not stop a write: a read-only tmpfs does, in a mount
# namespace of the test's own so that nothing is left mounted.
run=(timeout 120 "$driver")
unwritable=1
if unshare -m sh -c 'mount -t tmpfs -o ro tmpfs "$0"' "$scratch/read-only" 2>/dev/null; then
    steps+=(output "$scratch/read-only/out3.avi" encode expect-open)
    unwritable=2
    run=(unshare -m sh -c 'mount -t tmpfs -o ro tmpfs "$0" && exec "$@"' "$scratch/read-only" "${run[@]}")
else
    echo "no mount namespace here: the read-only file system is left out"
fi
steps+=(output "$dir/out4.avi" encode expect-open close)

status=0
"${run[@]}" "${steps[@]}" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

[ "$status" -eq 0 ] || fail "exit status $status"
! grep -q EXCEPTION "$scratch/stdout" || fail "a report line: $(grep EXCEPTION "$scratch/stdout")"
# The encoder failed for the reasons meant: it named the source and the
# unwritable outputs.
[ "$(grep -c "Failed to open $dir/no such clip.avi" "$scratch/stderr")" -eq 1 ] || fail "no failed source"
[ "$(grep -c "Cannot open output file" "$scratch/stderr")" -eq "$unwritable" ] ||
    fail "not every unwritable output failed"
[ ! -e "$dir/out1.avi" ] || fail "an output from a source that does not exist"
[ ! -e "$dir/no such dir" ] || fail "the missing directory was made"
[ ! -e "$scratch/read-only/out3.avi" ] || fail "the read-only file system was written to"
[ "$(sha256sum <"$clip")" = "$before" ] || fail "the source clip changed"
streams=$(stream_codecs "$dir/out4.avi" | tr '\n' ' ')
[ "$streams" = "mpeg4 mp3 " ] || fail "the last encode gave streams '$streams'"
echo "ok"
