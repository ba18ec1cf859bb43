#!/usr/bin/env bash
# spritefw_add_bundle and the font: a bundle whose DATA folder has no ascii.bmp gets the
# framework's font in data/ and configure says so in one line; a DATA folder with its own keeps
# it, with no such line.
#   font_cases.sh SPRITEFW_BUNDLE_CMAKE FRAMEWORK_FONT
set -euo pipefail
module=$1 font=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$work/src/no-font" "$work/src/own-font"
echo 'int main() { return 0; }' > "$work/src/game.c"
echo 'level 1' > "$work/src/no-font/level.txt"
echo 'level 1' > "$work/src/own-font/level.txt"
printf 'not the framework font' > "$work/src/own-font/ascii.bmp"
for case in no-font own-font; do
  cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(game C)
include("$module")
add_executable(game game.c)
spritefw_add_bundle(game DATA $case)
CMAKE
  rm -rf "$work/build" "$work/unpacked"
  out=$(cmake -S "$work/src" -B "$work/build" 2>&1) || { echo "$out"; fail "$case: configure"; continue; }
  cmake --build "$work/build" --target game_bundle >/dev/null || { fail "$case: the bundle target"; continue; }
  zip=$(ls "$work"/build/game-*.zip)
  mkdir "$work/unpacked" && (cd "$work/unpacked" && unzip -q "$zip")
  said=$(grep -c "has no ascii.bmp; the bundle gets the framework's font" <<<"$out" || true)
  [ -f "$work/unpacked/game/data/level.txt" ] || fail "$case: the game's own data is missing"
  if [ "$case" = no-font ]; then
    [ "$said" = 1 ] || fail "$case: configure printed $said lines about the font: $out"
    grep -qF "$work/src/no-font has no ascii.bmp; the bundle gets the framework's font $(cd "$(dirname "$font")" && pwd)/ascii.bmp" \
      <<<"$out" || fail "$case: the line does not name the folder and the font: $(grep -F ascii.bmp <<<"$out")"
    cmp -s "$font" "$work/unpacked/game/data/ascii.bmp" || fail "$case: data/ascii.bmp is not the framework's font"
    [ ! -e "$work/src/no-font/ascii.bmp" ] || fail "$case: the font was written into the game's DATA folder"
  else
    [ "$said" = 0 ] || fail "$case: configure spoke of the font: $out"
    [ "$(cat "$work/unpacked/game/data/ascii.bmp")" = 'not the framework font' ] || fail "$case: the game's own font was replaced"
  fi
  echo "$case: $(unzip -Z1 "$zip" | grep -c /data/) data entries${said:+, $said font line(s)}"
done
[ "$failures" = 0 ] && echo "ok: a bundle without a font gets the framework's, one with its own keeps it"
exit $(( failures > 0 ))
