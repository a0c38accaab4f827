#!/usr/bin/env bash
# The README's ffmpeg commands, run as written on a short stretch of the show: ffmpeg reads the
# raw stream exactly, and the videos have the promised codec, size, pixel format and rate.
set -uo pipefail
kepl=$1
readme=$2
frames=14
source "$(dirname "$0")/check.sh"

# The shell block that follows the README's marker line, with a shorter show.
commands=$(awk '/tested by tests\/record\/ffmpeg_test.sh/ { found = 1; next }
                found && /^```sh/ { inside = 1; next }
                inside && /^```/ { exit }
                inside { print }' "$readme")
[ -n "$commands" ] || { echo "FAIL: no ffmpeg commands found in $readme"; exit 1; }
mkdir -p "$dir/build"
ln -s "$kepl" "$dir/build/kepl"
(cd "$dir" && bash -euo pipefail -c "${commands//--frames 1016/--frames $frames}") >/dev/null 2>&1 ||
  { echo "FAIL: the README's commands did not run"; exit 1; }

# ffmpeg takes the stream frame for frame, byte for byte.
"$kepl" --headless --seed 1 --frames "$frames" --record "$dir/show.rgb" >/dev/null
ffmpeg -v error -f rawvideo -pixel_format rgb24 -video_size 320x200 -framerate 70 \
  -i "$dir/show.rgb" -f rawvideo -pix_fmt rgb24 "$dir/again.rgb"
cmp -s "$dir/show.rgb" "$dir/again.rgb"
check "ffmpeg reads the raw stream exactly" $? 0

probe() {
  ffprobe -v error -select_streams v:0 -count_frames -of csv=p=0 \
    -show_entries stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames "$1"
}
check "show.mp4" "$(probe "$dir/show.mp4")" "h264,1600,1200,yuv420p,70/1,$frames"
check "show.webm" "$(probe "$dir/show.webm")" "vp9,1600,1200,yuv420p,70/1,$frames"

finish "ffmpeg"
