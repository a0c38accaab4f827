#!/usr/bin/env bash
# Raw video on standard output: the stream stays clean, messages go to standard error, a reader
# that goes away ends the program; the progress bar appears on a terminal only.
set -uo pipefail
kepl=$1
source "$(dirname "$0")/check.sh"

# The stream on standard output is the file recording, byte for byte; the closing lines that a
# recording into a file writes on standard output go to standard error.
"$kepl" --headless --seed 3 --frames 20 --record "$dir/file.rgb" >"$dir/closing.txt"
check "closing lines of a file recording" "$(wc -l <"$dir/closing.txt")" 4
closing_lines=$(cat "$dir/closing.txt")
"$kepl" --headless --seed 3 --frames 20 --record - >"$dir/stdout.rgb" 2>"$dir/stderr.txt"
check "status with --record -" $? 0
cmp -s "$dir/file.rgb" "$dir/stdout.rgb"
check "standard output equals the file recording" $? 0
check "closing lines on standard error" "$(cat "$dir/stderr.txt")" "$closing_lines"

# The failure line follows them.
"$kepl" --headless --record - --font "$dir/missing.dat" >"$dir/stdout.txt" 2>"$dir/stderr.txt"
check "status of a missing font" $? 2
check "nothing on standard output" "$(wc -c <"$dir/stdout.txt")" 0
check "failure line on standard error" "$(head -n 1 "$dir/stderr.txt")" \
  "Runtime error 002 at 0001:0052."

# A reader that stops reading: a clear line and status 74, long before 100000 frames.
"$kepl" --headless --record - --frames 100000 2>"$dir/stderr.txt" | head -c 1000 >/dev/null
check "status after the reader went away" "${PIPESTATUS[0]}" 74
check "broken pipe message" "$(cat "$dir/stderr.txt")" \
  "kepl: the reader of standard output went away (broken pipe)"

# Outputs that cannot be created: one line naming the file, status 74.
for target in "--record $dir/no/show.gif" "--record $dir/no/show.rgb" "--screenshot $dir/no/last.png"; do
  # shellcheck disable=SC2086
  "$kepl" --headless --frames 2 $target >/dev/null 2>"$dir/stderr.txt"
  check "status of $target" $? 74
  check "message of $target" "$(cat "$dir/stderr.txt")" \
    "kepl: cannot write $dir/no/${target##*/}: No such file or directory"
done

# No progress bar when standard error is not a terminal.
"$kepl" --headless --frames 30 --record "$dir/show.gif" >/dev/null 2>"$dir/stderr.txt"
check "standard error without a terminal" "$(wc -c <"$dir/stderr.txt")" 0

# On a terminal (script gives the command one), the bar ends at the last frame, above the
# closing lines; raw video is not written to it.
script -qec "$kepl --headless --frames 30 --record $dir/show.gif" /dev/null </dev/null >"$dir/tty.txt"
check "progress bar on a terminal" "$(grep -c '30/30 frames' "$dir/tty.txt")" 1
check "closing lines below the bar" "$(tail -n 4 "$dir/tty.txt" | tr -d '\r')" "$closing_lines"
script -qec "$kepl --headless --frames 3 --record -" /dev/null </dev/null >"$dir/tty.txt"
check "status of raw video to a terminal" $? 64
check "raw video refused on a terminal" "$(grep -c 'standard output is a terminal' "$dir/tty.txt")" 1

finish "standard output"
