#!/usr/bin/env bash
# A picture of the README is what its command makes: of the commands that follow the marker
# lines, the one that names the picture, run as written, gives the committed PNG's pixels and
# palette, decoded by ffmpeg.
set -uo pipefail
kepl=$1
readme=$2
picture=$3
source "$(dirname "$0")/check.sh"

name=docs/$(basename "$picture")
command=$(awk '/remade by tests\/record\/readme_picture_test.sh/ { found = 1; next }
               found && /^```sh/ { inside = 1; next }
               inside { print; found = 0; inside = 0 }' "$readme" | grep -F -- " $name ")
[[ $command == "build/kepl "*" $name "* ]] ||
  { echo "FAIL: no command for $name in $readme"; exit 1; }
mkdir -p "$dir/build" "$dir/docs"
ln -s "$kepl" "$dir/build/kepl"
(cd "$dir" && bash -euo pipefail -c "$command") >/dev/null 2>&1 ||
  { echo "FAIL: the README's command did not run: $command"; exit 1; }

decode() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
cmp -s <(decode "$picture") <(decode "$dir/$name")
check "the README's command makes $name" $? 0

finish "README picture $name"
