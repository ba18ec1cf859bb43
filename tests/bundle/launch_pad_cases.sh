#!/usr/bin/env bash
# launch.sh's pad map: the bundle's default (PAD of spritefw_add_bundle) reaches the game as
# SPRITEFW_PAD, a player's own SPRITEFW_PAD wins over it, and a bundle without one passes an
# empty value (the framework's default maps) or the player's.
#   launch_pad_cases.sh LAUNCH_SH_IN
set -euo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# bundle PAD: a bundle whose stand-in game reports the variable.
bundle() {
  local dir="$work/pad-$1"
  mkdir -p "$dir/data" "$dir/lib"
  # The loader stands in for the device's: it drops --library-path and starts the game.
  printf '#!/bin/sh\n[ "$1" = --library-path ] && shift 2\nexec "$@"\n' > "$work/loader"
  chmod +x "$work/loader"
  sed -e 's/@NAME@/game/g' -e "s|@PAD@|$1|g" -e "s|@LOADER@|$work/loader|g" "$template" > "$dir/launch.sh"
  printf '#!/bin/sh\necho "pad=[${SPRITEFW_PAD-unset}]"\n' > "$dir/game"
  chmod +x "$dir/game"
  echo "$dir"
}

# bundle default | player's value (- for unset) | what the game sees
while IFS='|' read -r default player want; do
  dir=$(bundle "$default")
  if [ "$player" = - ]; then
    env -u SPRITEFW_PAD sh "$dir/launch.sh" || true
  else
    SPRITEFW_PAD=$player sh "$dir/launch.sh" || true
  fi
  got=$(cat "$dir/log.txt")
  [ "$got" = "pad=[$want]" ] || fail "bundle '$default', player '$player': $got, expected pad=[$want]"
done <<'CASES'
miyoo-mini|-|miyoo-mini
miyoo-mini|h700-stock|h700-stock
miyoo-mini|my pad.map|my pad.map
|-|
|caanoo|caanoo
CASES

[ "$failures" = 0 ] && echo "ok: launch.sh pad map cases"
exit $(( failures > 0 ))
