#!/usr/bin/env bash
# Which SDL 1.2 launch.sh gives the game, with a stand-in game (a script that reports its library
# path) and stand-in libraries: a file counts as an SDL 1.2 of the device's kind when its ELF
# class, machine and float ABI bytes are the game's own, so a copy of the game's head is one and
# a copy of another file's head is not. A stand-in loader reports the library path launch.sh
# gives it, its descriptors named by the folders they hold. Each case: SPRITEFW_SDL, where the
# device has a libSDL-1.2.so.0 (none, of the game's kind, of another kind), whether the bundle
# carries lib/sdl12/ (and lib/fallback/, what else SDL 1.2 needs), and the status, SDL line and
# library path expected: with the device's SDL, the device's folders before lib/fallback/ and
# never lib/sdl12/.
#   launch_sdl_cases.sh LAUNCH_SH_IN
set -euo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

game_script='#!/bin/sh
# padding so that the bytes launch.sh compares lie inside this stand-in game
exit 0'
# The loader: --library-path P GAME, each /proc/self/fd/N of P reported as the folder it is.
loader_script='#!/bin/sh
[ "$1" = --library-path ] || { echo "loader: no --library-path"; exit 99; }
out= ; old_ifs=$IFS; IFS=:
for d in $2; do
  case $d in /proc/self/fd/*) d=$(readlink "$d") ;; esac
  out=${out:+$out:}$d
done
IFS=$old_ifs
echo "path=$out"
shift 2
exec "$@"'
other_kind=$(command -v sh)

# name | SPRITEFW_SDL | device's SDL: none, same, other | bundle carries lib/sdl12 | status | log's first line | path after the bundle's
cases='
unset, no device SDL|-|none|yes|0|from the bundle|lib:lib/sdl12:lib/fallback
unset, device SDL of the game kind|-|same|yes|0|from the device|lib
unset, device SDL of another kind|-|other|yes|0|from the bundle|lib:lib/sdl12:lib/fallback
forced device without one|device|none|yes|1|SPRITEFW_SDL=device, but the device has no|-
forced bundled, nothing bundled|bundled|same|no|1|SPRITEFW_SDL=bundled, but|-
forced bundled with a device SDL|bundled|same|yes|0|from the bundle|lib:lib/sdl12:lib/fallback
unset, device SDL, nothing bundled|-|same|no|0|from the device|lib
unset, neither|-|none|no|1|no SDL 1.2 to load|-
neither, bundled one of another kind|-|none|other|1|no SDL 1.2 to load|-
an unknown value|both|same|yes|2|SPRITEFW_SDL is|-
an empty value|-|none|yes|0|from the bundle|lib:lib/sdl12:lib/fallback
'
n=0
while IFS='|' read -r label force device carried want_status want_line want_path; do
  [ -n "$label" ] || continue
  n=$((n + 1))
  bundle="$work/case $n/Games/game"
  devlib="$work/case $n/device lib"
  mkdir -p "$bundle/data" "$bundle/lib" "$devlib"
  printf '%s\n' "$loader_script" > "$work/loader" && chmod +x "$work/loader"
  sed -e 's/@NAME@/game/g' -e 's/@TRIPLET@/no-such-triplet/g' -e 's/@SDL12@/yes/g' -e 's/@PAD@//g' \
      -e "s|@LOADER@|$work/loader|g" "$template" > "$bundle/launch.sh"
  printf '%s\n' "$game_script" > "$bundle/game"
  chmod +x "$bundle/game"
  case $device in
    same) cp "$bundle/game" "$devlib/libSDL-1.2.so.0" ;;
    other) head -c 64 "$other_kind" > "$devlib/libSDL-1.2.so.0" ;;
  esac
  case $carried in
    yes) mkdir "$bundle/lib/sdl12" "$bundle/lib/fallback" && cp "$bundle/game" "$bundle/lib/sdl12/libSDL-1.2.so.0" ;;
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
      # The device's SDL: the device's folders come before the bundle's lib/fallback/.
      expected="$bundle/lib:$devlib:/lib/no-such-triplet:/usr/lib/no-such-triplet:/lib:/usr/lib"
      [ ! -d "$bundle/lib/fallback" ] || expected=$expected:$bundle/lib/fallback
    else
      expected=$bundle/${want_path//:/:$bundle/}:$devlib
    fi
    grep -qxF "path=$expected" <<<"$log" || fail "$label: $(grep '^path=' <<<"$log"), expected path=$expected"
  fi
done <<<"$cases"

[ "$n" -ge 11 ] || fail "only $n cases read"
[ "$failures" = 0 ] && echo "ok: launch.sh SDL 1.2 choice, $n cases"
exit $(( failures > 0 ))
