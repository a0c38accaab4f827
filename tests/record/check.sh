# Sourced by the recording scripts: a scratch directory in $dir, removed on exit, and checks
# that count failures; `finish NAME` reports and sets the exit status.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

check() {  # check WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

finish() {
  [ "$failures" -eq 0 ] && echo "$1 checks passed"
  exit $((failures > 0))
}
