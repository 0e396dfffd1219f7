#!/bin/bash
# As a user: the source chosen through the "Select File" requester of the
# "Soucre" field (its button clicked, the path typed into the requester's file
# name field, Return), the output typed, the codec groups left at "DivX" and
# "MP3", "Encode" pressed. The output holds mpeg4 and mp3, standard output
# stays empty and the exit status is 0.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

start_user_encode

open_requester 1
confirm_requester "$source_path"
# The keyboard is back in the "Soucre" field, which shows the chosen path.
keys Tab Tab
type_text "$output_path"
keys Return
screenshot "$scratch/window.png"
# Past the requester button, the two groups and the slider to "Encode".
keys Tab Tab Tab Tab Tab space
wait_for_encoder 1

end_quietly
expected="$source_path | -o | $output_path | -ovc | lavc | -ffourcc | DX50 | -oac | mp3lame"
[ "$(encoder_calls)" = "$expected" ] || fail "the encoder got: $(encoder_calls)"
[ "$(cat "$scratch/encoder.done")" = 0 ] || fail "the encoder failed"
[ -s "$output_path" ] || fail "no output file"
codecs=$(stream_codecs "$output_path" | sort | tr '\n' ' ')
[ "$codecs" = "mp3 mpeg4 " ] || fail "the output's streams: $codecs"
echo "encoded: $(stream_codecs "$output_path" | tr '\n' ' ')"
