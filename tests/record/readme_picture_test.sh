#!/usr/bin/env bash
# The README's picture is what its command makes: the command that follows the marker line,
# run as written, gives the committed PNG's pixels and palette, decoded by ffmpeg.
set -uo pipefail
kepl=$1
readme=$2
picture=$3
source "$(dirname "$0")/check.sh"

command=$(awk '/remade by tests\/record\/readme_picture_test.sh/ { found = 1; next }
               found && /^```sh/ { inside = 1; next }
               inside { print; exit }' "$readme")
[[ $command == "build/kepl "*" docs/show.png "* ]] ||
  { echo "FAIL: no command in $readme"; exit 1; }
mkdir -p "$dir/build" "$dir/docs"
ln -s "$kepl" "$dir/build/kepl"
(cd "$dir" && bash -euo pipefail -c "$command") >/dev/null 2>&1 ||
  { echo "FAIL: the README's command did not run: $command"; exit 1; }

decode() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
cmp -s <(decode "$picture") <(decode "$dir/docs/show.png")
check "the README's command makes its picture" $? 0

finish "README picture"
