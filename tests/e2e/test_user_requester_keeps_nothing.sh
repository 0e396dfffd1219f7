#!/bin/bash
# As a user, with HOME and XDG_CONFIG_HOME at empty directories of the case's
# own: the "Soucre" field's requester confirmed with a path typed into it; an
# output name typed into "Output" without Return, that field's requester
# opened with the mouse and cancelled with Escape, the field left with Tab,
# "Encode" pressed. The encoder gets the typed output name; the program
# prints nothing, and both directories are still empty when it has ended:
# it keeps no settings, also not those of the toolkit's file requester.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

home="$scratch/home"
config="$scratch/config"
# Not the program's: fontconfig writes its cache of the system's fonts to
# XDG_CACHE_HOME when the system's caches are out of date; it goes to the
# scratch directory, as the toolkit's runtime directory does (lib.sh).
runtime="$XDG_RUNTIME_DIR"
cache="$scratch/cache"
mkdir -p "$home" "$config" "$cache"
export HOME="$home" XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$cache"

start_display
start_program

source_path="$scratch/chosen source.avi"
output_path="$scratch/typed output.avi"
open_requester 1
confirm_requester "$source_path"
# Back in "Soucre"; past its requester button into "Output".
keys Tab Tab
type_text "$output_path"
open_requester 2
keys Escape
wait_for_active "$title"
# From "Output" past its requester button, the two groups and the slider
# to "Encode".
keys Tab Tab Tab Tab Tab space
wait_for_encoder 1

end_quietly
[ ! -s "$scratch/stderr" ] || fail "standard error: $(cat "$scratch/stderr")"
expected="$source_path | -o | $output_path | -ovc | lavc | -ffourcc | DX50 | -oac | mp3lame"
[ "$(encoder_calls)" = "$expected" ] || fail "the encoder got: $(encoder_calls)"
for dir in "$home" "$config" "$runtime"; do
    left=$(find "$dir" -mindepth 1)
    [ -z "$left" ] || fail "the run left behind: $left"
done
left=$(find "$cache" -mindepth 1 -not -path "$cache/fontconfig*")
[ -z "$left" ] || fail "the run left behind: $left"
echo "the requester's run left nothing behind"
