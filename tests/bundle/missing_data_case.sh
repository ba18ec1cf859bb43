#!/usr/bin/env bash
# spritefw_add_bundle with a DATA folder that does not exist stops the configure step with an
# error naming it; with the folder there, the same project configures.
#   missing_data_case.sh SPRITEFW_BUNDLE_CMAKE
set -euo pipefail
module=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
echo 'int main() { return 0; }' > "$work/src/game.c"
cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(game C)
include("$module")
add_executable(game game.c)
spritefw_add_bundle(game DATA assets)
CMAKE
status=0
out=$(cmake -S "$work/src" -B "$work/build" 2>&1) || status=$?
# CMake wraps its messages: compared with the lines joined.
joined=$(tr -s '\n ' '  ' <<<"$out")
if [ "$status" = 0 ] || ! grep -qF "the DATA folder $work/src/assets does not exist" <<<"$joined"; then
  echo "$out"; echo "FAIL: a missing DATA folder gave status $status"; exit 1
fi
mkdir "$work/src/assets"
rm -rf "$work/build"
out=$(cmake -S "$work/src" -B "$work/build" 2>&1) || { echo "$out"; echo "FAIL: with the DATA folder there"; exit 1; }
targets=$(cmake --build "$work/build" --target help)
grep -q game_bundle <<<"$targets" || { echo "FAIL: no game_bundle target"; exit 1; }
echo "ok: a missing DATA folder is a configure error; an existing one configures"
