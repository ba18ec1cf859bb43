#!/usr/bin/env bash
# Files that do not load are told on standard error, one line each naming the file, the
# working directory and SDL's reason; standard output and the exit status stay as they
# are, and a missing sound list stays silent. Runs headless; SIGTERM quits the program.
set -euo pipefail
: "${PROGRAM:?}" "${DATA_DIR:?}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

. "$(dirname "$0")/stop_program.sh"

# run_case NAME SETUP EXPECTED_LINES: SETUP runs in the case's directory before the program;
# EXPECTED_LINES are the report lines, in order, with @DIR@ for the working directory.
run_case() {
  local name=$1 setup=$2 expected=$3 dir="$work/$1" status=0
  mkdir -p "$dir"
  (cd "$dir" && eval "$setup")
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$PROGRAM" >"$work/$name.out" 2>"$work/$name.err") &
  local pid=$!
  stop_program "$pid"
  wait "$pid" || status=$?
  local got want
  # SDL's own reason for a file that does not open is "Couldn't open NAME" on classic SDL 1.2;
  # SDL 2 and 3 add the system's reason after a colon, which is theirs to word.
  got=$(grep '^spritefw:' "$work/$name.err" | sed -E "s/(: Couldn't open [^:]+): .+\$/\1/" || true)
  want=${expected//@DIR@/$dir}
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name: exit status $status"; failures=$((failures + 1))
  elif [ -s "$work/$name.out" ]; then
    echo "FAIL $name: standard output [$(cat "$work/$name.out")]"; failures=$((failures + 1))
  elif [ "$got" != "$want" ]; then
    echo "FAIL $name: standard error said"; echo "$got"; echo "expected"; echo "$want"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case all-data 'cp -R "$DATA_DIR"/. .' ""
# The wrong folder: no picture, no font, no sound list (which says nothing).
run_case empty-folder ':' \
'spritefw: cannot load font sheet "ascii.bmp" (working directory @DIR@): Couldn'"'"'t open ascii.bmp
spritefw: cannot load picture "check.png" (working directory @DIR@): Couldn'"'"'t open check.png'
# A list naming a missing effect twice and a file that is no sound; the good ones load quietly.
run_case bad-effects 'cp -R "$DATA_DIR"/. . && echo "not a sound" >bad.wav &&
  printf "S000 jump.wav\nS001 gone.wav\nS002 bad.wav\nS003 gone.wav\nS004 hit.voc\n" >sounddat.lst' \
'spritefw: cannot load sound effect "gone.wav" (working directory @DIR@): Couldn'"'"'t open gone.wav
spritefw: cannot load sound effect "bad.wav" (working directory @DIR@): Unrecognized sound file type'
# A picture that is not one: the decoder's reason is given.
run_case bad-picture 'cp -R "$DATA_DIR"/. . && echo "not a picture" >check.png' \
'spritefw: cannot load picture "check.png" (working directory @DIR@): Unsupported image format'

[ "$failures" -eq 0 ]
