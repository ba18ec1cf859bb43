#!/usr/bin/env bash
# spritefw-try-bundle's command line and bad input, none of which needs qemu or a device root:
# --help prints the usage and exits 0; a bad command line exits 2, a missing or damaged bundle,
# one for another port or a device root without the folders the device mounts 1, each with one
# line naming the fault, before anything is unpacked or downloaded.
#   try_bundle_args.sh SOURCE_DIR
set -euo pipefail
tool=$1/tools/pkg/spritefw-try-bundle
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
out=$(bash "$tool" --help) || fail "--help: status $?"
[[ "$out" == "usage: spritefw-try-bundle [options] ARCH GAME.zip"* ]] || fail "--help: $out"
for option in --root --device-root --card --folder --without --audio --term-after --timeout; do
  grep -q -- "$option" <<<"$out" || fail "--help does not name $option"
done
echo text > "$work/text.zip"
mkdir -p "$work/b/game" && echo x > "$work/b/game/readme"
(cd "$work/b" && cmake -E tar cf ../nolaunch.zip --format=zip game)
echo '#!/bin/sh' > "$work/b/game/launch.sh"
(cd "$work/b" && cmake -E tar cf ../noprogram.zip --format=zip game)
# A bundle whose program has the ELF header of a 32-bit ARM executable, a library in lib/sdl12/.
printf '\177ELF\001\001\001\0\0\0\0\0\0\0\0\0\002\0\050\0' > "$work/b/game/game"
mkdir -p "$work/b/game/lib/sdl12" "$work/root"
echo x > "$work/b/game/lib/sdl12/libfoo.so.1"
(cd "$work/b" && cmake -E tar cf ../game.zip --format=zip game)
cases=(
  "2|unknown architecture 'sparc'|sparc $work/text.zip"
  "2|unknown option '--bogus'|--bogus armhf $work/text.zip"
  "2|--term-after takes whole seconds, not 'soon'|--term-after soon armhf $work/text.zip"
  "2|--root and --device-root exclude each other|--root debian --device-root $work armhf $work/text.zip"
  "2|unexpected 'extra' (game arguments come after --)|armhf $work/text.zip extra"
  "1|$work/none.zip: no such file|armhf $work/none.zip"
  "1|$work/text.zip is not a zip file|armhf $work/text.zip"
  "1|has no game/launch.sh|arm64 $work/nolaunch.zip"
  "2|unknown firmware class 'nosuch' (debian, sdl12 or sdl2)|--root nosuch armhf $work/text.zip"
  "2|--folder takes a path inside the card, not '/Games'|--folder /Games armhf $work/text.zip"
  "2|--folder takes a path inside the card, not 'Games/../..'|--folder Games/../.. armhf $work/text.zip"
  "2|--without takes a library's file name, not 'lib/libz.so.1'|--without lib/libz.so.1 armhf $work/text.zip"
  "1|has no game/game|armhf $work/noprogram.zip"
  "1|the bundle has no libnone.so.1 in lib/ to leave out|--without libfoo.so.1 --without libnone.so.1 armhf $work/game.zip"
  "1|game/game is not a program for arm64|arm64 $work/game.zip"
  "1|the device root $work/root has no /proc to mount on|--without libfoo.so.1 --device-root $work/root armhf $work/game.zip"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r want reason args <<<"$entry"
  status=0
  # shellcheck disable=SC2086
  out=$(HOME=$work/home bash "$tool" $args 2>&1) || status=$?
  # Past the bundle's checks the machine must be able to run it.
  if [ "$status" = 77 ] && [[ "$out" == *"; skipped" ]]; then echo "skipped: '$args': $out"
  elif [ "$status" != "$want" ]; then fail "'$args': status $status, not $want: $out"
  elif [[ "$out" != *"$reason"* ]]; then fail "'$args': '$out' does not say '$reason'"
  elif [ "$want" = 1 ] && [ "$(grep -c . <<<"$out")" != 1 ]; then fail "'$args': more than one line: $out"
  elif [ -e "$work/home" ]; then fail "'$args': a cache was made"
  else echo "ok: $(head -1 <<<"$out")"
  fi
done
[ "$failures" = 0 ] && echo "ok: spritefw-try-bundle's command line and bad bundles"
exit $(( failures > 0 ))
