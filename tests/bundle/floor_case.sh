#!/usr/bin/env bash
# The glibc floor of a bundle: a game whose start-up code needs __libc_start_main@GLIBC_2.34
# (every build against glibc 2.34 or later) cannot be bundled with SPRITEFW_GLIBC_FLOOR=2.30:
# the bundle target fails naming the file, the symbol and its version, and leaves no zip. With a
# floor of the C library's own version the same game is bundled, and bundle.json names the floor.
# Skipped (77) on a host whose C library is older than 2.34.
#   floor_case.sh SPRITEFW_BUNDLE_CMAKE
set -euo pipefail
module=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
glibc=$(getconf GNU_LIBC_VERSION | awk '{print $2}')
if [ "$(printf '%s\n' "$glibc" 2.34 | sort -V | head -1)" != 2.34 ]; then
  echo "floor_case: the host's glibc $glibc has __libc_start_main at an older version; skipped"
  exit 77
fi
mkdir -p "$work/src/assets"
echo 'int main(void) { return 0; }' > "$work/src/game.c"
cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(game C)
include("$module")
add_executable(game game.c)
spritefw_add_bundle(game DATA assets)
CMAKE
arch_zip() { find "$work/build" -maxdepth 1 -name 'game-*.zip'; }

status=0
cmake -S "$work/src" -B "$work/build" -DSPRITEFW_GLIBC_FLOOR=2.30 >/dev/null
out=$(cmake --build "$work/build" --target game_bundle 2>&1) || status=$?
joined=$(tr -s '\n ' '  ' <<<"$out")
if [ "$status" = 0 ] || ! grep -qF "game needs __libc_start_main@GLIBC_2.34 of libc.so.6, above the glibc floor 2.30" <<<"$joined"; then
  echo "$out"; echo "FAIL: a floor of 2.30 gave status $status and no such error"; exit 1
fi
[ -z "$(arch_zip)" ] || { echo "FAIL: a bundle above its floor was written: $(arch_zip)"; exit 1; }

cmake -S "$work/src" -B "$work/build" -DSPRITEFW_GLIBC_FLOOR="$glibc" >/dev/null
out=$(cmake --build "$work/build" --target game_bundle 2>&1) || { echo "$out"; echo "FAIL: a floor of $glibc"; exit 1; }
zip=$(arch_zip)
floor=$(unzip -p "$zip" game/bundle.json | python3 -c 'import json, sys; print(json.load(sys.stdin)["glibc_floor"])')
[ "$floor" = "$glibc" ] || { echo "FAIL: bundle.json's floor is '$floor', expected $glibc"; exit 1; }
echo "ok: a floor of 2.30 refuses the game (__libc_start_main@GLIBC_2.34); one of $glibc bundles it"
