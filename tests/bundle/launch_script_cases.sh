#!/usr/bin/env bash
# launch.sh of a bundle, run by sh with a stand-in game (a script that reports what it got):
# from another working directory and a path with spaces it runs the game in data/, with the
# bundle's lib/ first on LD_LIBRARY_PATH and the caller's after it, the arguments passed as
# given, output and errors in log.txt, and the game's status returned; a missing or
# non-executable game gives a line in log.txt and a non-zero status.
#   launch_script_cases.sh LAUNCH_SH_IN
set -euo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# make_bundle DIR: a bundle folder named game with a stand-in game that exits with 3, and a
# stand-in SDL 1.2 of its kind in lib/sdl12/ (launch_sdl_cases.sh has the SDL choice).
make_bundle() {
  mkdir -p "$1/data" "$1/lib/sdl12"
  sed -e 's/@NAME@/game/g' -e 's/@SDL12@/yes/g' "$template" > "$1/launch.sh"
  cat > "$1/game" <<'GAME'
#!/bin/sh
echo "cwd=$(pwd)"
echo "path=$LD_LIBRARY_PATH"
for a in "$@"; do echo "arg=[$a]"; done
echo "to stderr" >&2
exit 3
GAME
  chmod +x "$1/game"
  cp "$1/game" "$1/lib/sdl12/libSDL-1.2.so.0"
}

bundle="$work/SD card/my games/game"
make_bundle "$bundle"
mkdir "$work/elsewhere"
status=0
(cd "$work/elsewhere" && LD_LIBRARY_PATH=/usr/lib/extra SPRITEFW_SDL=bundled sh "$bundle/launch.sh" "two words" "" '$HOME' >"$work/out" 2>&1) || status=$?
[ "$status" = 3 ] || fail "status $status, expected the game's 3"
[ ! -s "$work/out" ] || fail "launch.sh wrote to its caller: $(cat "$work/out")"
expected="launch.sh: SDL 1.2 from the bundle (lib/sdl12)
cwd=$bundle/data
path=$bundle/lib:$bundle/lib/sdl12:/usr/lib/extra
arg=[two words]
arg=[]
arg=[\$HOME]
to stderr"
[ "$(cat "$bundle/log.txt")" = "$expected" ] || fail "log.txt: $(cat "$bundle/log.txt")"

# With no library path set before, only the bundle's.
(cd / && env -u LD_LIBRARY_PATH SPRITEFW_SDL=bundled sh "$bundle/launch.sh" >/dev/null 2>&1) || true
grep -qx "path=$bundle/lib:$bundle/lib/sdl12" "$bundle/log.txt" || fail "unset LD_LIBRARY_PATH: $(cat "$bundle/log.txt")"

# A missing and a non-executable game.
for case in missing not-executable; do
  b="$work/$case dir/game"
  make_bundle "$b"
  if [ "$case" = missing ]; then rm "$b/game"; else chmod -x "$b/game"; fi
  status=0
  (cd "$work/elsewhere" && sh "$b/launch.sh" >/dev/null 2>&1) || status=$?
  [ "$status" != 0 ] || fail "$case: status 0"
  grep -q "$b/game is missing or not executable" "$b/log.txt" 2>/dev/null || fail "$case: log.txt: $(cat "$b/log.txt" 2>&1)"
done

[ "$failures" = 0 ] && echo "ok: launch.sh cases"
exit $(( failures > 0 ))
