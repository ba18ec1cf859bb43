#!/usr/bin/env bash
# The program with its sound list: it starts and quits cleanly with the shipped list,
# reports a device that does not open once and runs on, and says nothing when the list
# is missing. Runs headless; SIGTERM reaches the program as a quit request.
# The device that does not open is the disk driver with nowhere to write: an unknown driver
# name would already fail SDL_Init on an SDL 2-based SDL 1.2, before the mixer is tried.
set -euo pipefail
: "${PROGRAM:?}" "${DATA_DIR:?}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

. "$(dirname "$0")/stop_program.sh"

# run_case NAME AUDIO_DRIVER KEEP_LIST EXPECTED_STDOUT
run_case() {
  local name=$1 driver=$2 keep_list=$3 expected=$4 dir="$work/$1" status=0
  mkdir -p "$dir"
  cp -R "$DATA_DIR"/. "$dir"/
  [ "$keep_list" = yes ] || rm -f "$dir/sounddat.lst"
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$dir/no-such-dir/out.raw" \
     exec "$PROGRAM" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  local pid=$!
  stop_program "$pid"
  wait "$pid" || status=$?
  local got
  got=$(cat "$dir/stdout.txt"; echo x)
  got=${got%x}
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name: exit status $status"; failures=$((failures + 1))
  elif [ "$got" != "$expected" ]; then
    echo "FAIL $name: standard output was [$got], expected [$expected]"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case shipped-list dummy yes ""
run_case device-fails disk yes "SDL mixer open failed.
"
run_case list-missing dummy no ""

[ "$failures" -eq 0 ]
