#!/usr/bin/env bash
# spritefw-try-bundle's command line and bad input, none of which needs qemu or a device root:
# --help prints the usage and exits 0; a bad command line exits 2, a missing or damaged bundle
# 1, each with one line naming the fault, before anything is unpacked or downloaded.
#   try_bundle_args.sh SOURCE_DIR
set -euo pipefail
tool=$1/tools/pkg/spritefw-try-bundle
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
out=$(bash "$tool" --help) || fail "--help: status $?"
[[ "$out" == "usage: spritefw-try-bundle [options] ARCH GAME.zip"* ]] || fail "--help: $out"
for option in --root --device-root --card --without --audio --term-after --timeout; do
  grep -q -- "$option" <<<"$out" || fail "--help does not name $option"
done
echo text > "$work/text.zip"
mkdir -p "$work/b/game" && echo x > "$work/b/game/readme"
(cd "$work/b" && cmake -E tar cf ../nolaunch.zip --format=zip game)
cases=(
  "2|unknown architecture 'sparc'|sparc $work/text.zip"
  "2|unknown option '--bogus'|--bogus armhf $work/text.zip"
  "2|--term-after takes whole seconds, not 'soon'|--term-after soon armhf $work/text.zip"
  "2|--root and --device-root exclude each other|--root debian --device-root $work armhf $work/text.zip"
  "2|unexpected 'extra' (game arguments come after --)|armhf $work/text.zip extra"
  "1|$work/none.zip: no such file|armhf $work/none.zip"
  "1|$work/text.zip is not a zip file|armhf $work/text.zip"
  "1|has no game/launch.sh|arm64 $work/nolaunch.zip"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r want reason args <<<"$entry"
  status=0
  # shellcheck disable=SC2086
  out=$(HOME=$work/home bash "$tool" $args 2>&1) || status=$?
  if [ "$status" != "$want" ]; then fail "'$args': status $status, not $want: $out"
  elif [[ "$out" != *"$reason"* ]]; then fail "'$args': '$out' does not say '$reason'"
  elif [ "$want" = 1 ] && [ "$(grep -c . <<<"$out")" != 1 ]; then fail "'$args': more than one line: $out"
  elif [ -e "$work/home" ]; then fail "'$args': a cache was made"
  else echo "ok: $(head -1 <<<"$out")"
  fi
done
[ "$failures" = 0 ] && echo "ok: spritefw-try-bundle's command line and bad bundles"
exit $(( failures > 0 ))
