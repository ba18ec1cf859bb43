#!/usr/bin/env bash
# A glibc floor the sysroot cannot meet is a configure error of the toolchain, naming the floor,
# the sysroot's C library and what needs more; the floor the error gives configures.
#   floor_configure_case.sh TOOLCHAIN_FILE SYSROOT FLOOR
set -euo pipefail
toolchain=$1 sysroot=$(cd "$2" && pwd) floor=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
echo 'int main(void) { return 0; }' > "$work/src/game.c"
printf 'cmake_minimum_required(VERSION 3.16)\nproject(game C)\nadd_executable(game game.c)\n' > "$work/src/CMakeLists.txt"
glibc=$(sed -n 's/^glibc //p' "$sysroot/.spritefw-sysroot")

status=0
out=$(cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSPRITEFW_SYSROOT="$sysroot" \
        -DSPRITEFW_GLIBC_FLOOR="$floor" 2>&1) || status=$?
joined=$(tr -s '\n ' '  ' <<<"$out")
want="The glibc floor $floor (SPRITEFW_GLIBC_FLOOR) cannot be met: the sysroot $sysroot has glibc $glibc"
if [ "$status" = 0 ] || ! grep -qF "$want" <<<"$joined"; then
  echo "$out"; echo "FAIL: a floor of $floor gave status $status, not '$want'"; exit 1
fi
reached=$(sed -n 's/.* reaches GLIBC_\([0-9.]*\) at best (\(.*\))\. Give.*/\1/p' <<<"$joined")
why=$(sed -n 's/.* reaches GLIBC_[0-9.]* at best (\(.*\))\. Give.*/\1/p' <<<"$joined")
[ -n "$reached" ] && grep -q "needs .*GLIBC_$reached" <<<"$why" ||
  { echo "$out"; echo "FAIL: the error names no file that needs GLIBC_$reached"; exit 1; }
rm -rf "$work/build"
cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSPRITEFW_SYSROOT="$sysroot" \
  -DSPRITEFW_GLIBC_FLOOR="$reached" >/dev/null 2>&1 ||
  { echo "FAIL: the floor the error gives, $reached, does not configure"; exit 1; }
echo "ok: floor $floor on glibc $glibc refused ($why); $reached configures"
