#!/bin/bash
# The program as a user runs it: on a display with a window manager, the
# source and the output path typed into the fields, each ended with Return,
# "x264" and "PCM" picked, "Encode" pressed, Debian's encoder run on a short
# clip, and the window closed with the window manager's close. The output
# holds h264 and pcm_s16le, the program writes nothing to standard output
# and ends with status 0. The screenshot of the filled-in window stays in the
# scratch directory as window.png.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

start_user_encode

# The "Soucre" field has the keyboard when the window opens.
type_text "$source_path"
keys Return
# Past the field's requester button to the "Output" field.
keys Tab Tab
type_text "$output_path"
keys Return
# Past the requester button into the video group, which the keyboard enters
# at its active entry; the arrow keys move the active entry.
keys Tab Tab Down
keys Tab Down Down
screenshot "$scratch/window.png"
# Past the slider to "Encode", pressed with the space bar.
keys Tab Tab space
wait_for_encoder 1

end_quietly
expected="$source_path | -o | $output_path | -ovc | x264 | -x264encopts"
expected+=" | preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto | -oac | pcm"
[ "$(encoder_calls)" = "$expected" ] || fail "the encoder got: $(encoder_calls)"
[ "$(cat "$scratch/encoder.done")" = 0 ] || fail "the encoder failed"
[ -s "$output_path" ] || fail "no output file"
codecs=$(stream_codecs "$output_path" | sort | tr '\n' ' ')
[ "$codecs" = "h264 pcm_s16le " ] || fail "the output's streams: $codecs"
echo "encoded: $(stream_codecs "$output_path" | tr '\n' ' ')"
