#!/usr/bin/env bash
# ./dev show: standard output is kepl's alone, byte for byte, whatever the build says.
set -uo pipefail
source_dir=$1
kepl=$2
source "$source_dir/tests/record/check.sh"

"$kepl" --headless --seed 3 --frames 4 --record - >"$dir/kepl.rgb" 2>/dev/null
"$source_dir/dev" show --headless --seed 3 --frames 4 --record - >"$dir/dev.rgb" 2>"$dir/dev.txt"
check "status of ./dev show" $? 0
cmp -s "$dir/kepl.rgb" "$dir/dev.rgb"
check "./dev show's standard output is the show's" $? 0
grep -q "ninja" "$dir/dev.txt"
check "the build's output on standard error" $? 0

finish "./dev show"
