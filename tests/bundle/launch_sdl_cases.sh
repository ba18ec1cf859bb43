#!/usr/bin/env bash
# Which SDL 1.2 launch.sh gives the game, with a stand-in game (a script that reports its library
# path) and stand-in libraries: a file counts as an SDL 1.2 of the device's kind when its ELF
# class, machine and float ABI bytes are the game's own, so a copy of the game's head is one and
# a copy of another file's head is not. Each case: SPRITEFW_SDL, where the device has a
# libSDL-1.2.so.0 (none, of the game's kind, of another kind), whether the bundle carries
# lib/sdl12/, and the status, SDL line and library path expected (with the device's SDL, the
# device's folders before lib/sdl12/, which holds what SDL 1.2 needs).
#   launch_sdl_cases.sh LAUNCH_SH_IN
set -euo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

game_script='#!/bin/sh
# padding so that the bytes launch.sh compares lie inside this stand-in game
echo "path=$LD_LIBRARY_PATH"
exit 0'
other_kind=$(command -v sh)

# name | SPRITEFW_SDL | device's SDL: none, same, other | bundle carries lib/sdl12 | status | log's first line | path after the bundle's
cases='
unset, no device SDL|-|none|yes|0|from the bundle|lib:lib/sdl12
unset, device SDL of the game kind|-|same|yes|0|from the device|lib
unset, device SDL of another kind|-|other|yes|0|from the bundle|lib:lib/sdl12
forced device without one|device|none|yes|0|from the device|lib
forced bundled with a device SDL|bundled|same|yes|0|from the bundle|lib:lib/sdl12
unset, device SDL, nothing bundled|-|same|no|0|from the device|lib
unset, neither|-|none|no|1|no SDL 1.2 to load|-
neither, bundled one of another kind|-|none|other|1|no SDL 1.2 to load|-
an unknown value|both|same|yes|2|SPRITEFW_SDL is|-
an empty value|-|none|yes|0|from the bundle|lib:lib/sdl12
'
n=0
while IFS='|' read -r label force device carried want_status want_line want_path; do
  [ -n "$label" ] || continue
  n=$((n + 1))
  bundle="$work/case $n/Games/game"
  devlib="$work/case $n/device lib"
  mkdir -p "$bundle/data" "$bundle/lib" "$devlib"
  sed -e 's/@NAME@/game/g' -e 's/@TRIPLET@/no-such-triplet/g' -e 's/@SDL12@/yes/g' "$template" > "$bundle/launch.sh"
  printf '%s\n' "$game_script" > "$bundle/game"
  chmod +x "$bundle/game"
  case $device in
    same) cp "$bundle/game" "$devlib/libSDL-1.2.so.0" ;;
    other) head -c 64 "$other_kind" > "$devlib/libSDL-1.2.so.0" ;;
  esac
  case $carried in
    yes) mkdir "$bundle/lib/sdl12" && cp "$bundle/game" "$bundle/lib/sdl12/libSDL-1.2.so.0" ;;
    other) mkdir "$bundle/lib/sdl12" && head -c 64 "$other_kind" > "$bundle/lib/sdl12/libSDL-1.2.so.0" ;;
  esac
  # The device's library folder is the caller's LD_LIBRARY_PATH, as launchers set it.
  env_args=(-u SPRITEFW_SDL LD_LIBRARY_PATH="$devlib")
  case $force in
    -) ;;
    both) env_args+=(SPRITEFW_SDL=both) ;;
    *) env_args+=(SPRITEFW_SDL="$force") ;;
  esac
  [ "$label" = "an empty value" ] && env_args+=(SPRITEFW_SDL=)
  status=0
  (cd / && env "${env_args[@]}" sh "$bundle/launch.sh" >"$work/out" 2>&1) || status=$?
  [ "$status" = "$want_status" ] || fail "$label: status $status, expected $want_status"
  log=$(cat "$bundle/log.txt" 2>/dev/null || true)
  first=$(head -1 <<<"$log")
  [[ "$first" == "launch.sh: "*"$want_line"* ]] || fail "$label: log.txt begins '$first', expected '$want_line'"
  if [ "$want_path" = - ]; then
    [ "$(grep -c . <<<"$log")" = 1 ] || fail "$label: log.txt has more than one line: $log"
    grep -q '^path=' <<<"$log" && fail "$label: the game ran"
  else
    if [ "$want_path" = lib ]; then
      # The device's SDL: the device's folders come before the bundle's lib/sdl12/.
      expected="$bundle/lib:$devlib:/lib/no-such-triplet:/usr/lib/no-such-triplet:/lib:/usr/lib:$bundle/lib/sdl12"
    else
      expected=$bundle/${want_path//:/:$bundle/}:$devlib
    fi
    grep -qxF "path=$expected" <<<"$log" || fail "$label: $(grep '^path=' <<<"$log"), expected path=$expected"
  fi
done <<<"$cases"

[ "$n" -ge 10 ] || fail "only $n cases read"
[ "$failures" = 0 ] && echo "ok: launch.sh SDL 1.2 choice, $n cases"
exit $(( failures > 0 ))
