#!/bin/bash
# As a user: the source chosen through the "Select File" requester of the
# "Soucre" field (its button clicked, the path typed into the requester's file
# name field, Return), the output typed, the codec groups left at "DivX" and
# "MP3", "Encode" pressed. The output holds mpeg4 and mp3, standard output
# stays empty and the exit status is 0.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

start_user_encode

# The requester button stands at the right end of the first row.
click_from_top_right 24 23
wait_for_active "Select File"
type_text "$source_path"
keys Return
wait_for_active "$title"
# The keyboard is back in the "Soucre" field, which shows the chosen path.
keys Tab Tab
type_text "$output_path"
keys Return
screenshot "$scratch/window.png"
# Past the requester button, the two groups and the slider to "Encode".
keys Tab Tab Tab Tab Tab space
wait_for_encoder 1

close_window

[ "$program_status" -eq 0 ] || fail "exit status $program_status"
[ ! -s "$scratch/stdout" ] || fail "standard output: $(cat "$scratch/stdout")"
expected="$source_path | -o | $output_path | -ovc | lavc | -ffourcc | DX50 | -oac | mp3lame"
[ "$(encoder_calls)" = "$expected" ] || fail "the encoder got: $(encoder_calls)"
[ "$(cat "$scratch/encoder.done")" = 0 ] || fail "the encoder failed"
[ -s "$output_path" ] || fail "no output file"
codecs=$(stream_codecs "$output_path" | sort | tr '\n' ' ')
[ "$codecs" = "mp3 mpeg4 " ] || fail "the output's streams: $codecs"
echo "encoded: $(stream_codecs "$output_path" | tr '\n' ' ')"
