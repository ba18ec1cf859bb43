#!/usr/bin/env bash
# The two bundles of one architecture on its emulated device (device_run.sh): the pad game
# sounds its effect and its tracker tune and exits 0, the test program runs and ends with 0 on
# SIGTERM, and the pad game's bundle with one library left out (one SDL_mixer needs, not the
# game itself: libmikmod for the lean SDL_mixer, libfluidsynth for Debian's) fails to start,
# the loader's reason in log.txt.
#   device_test.sh ARCH DEVICE_ROOT BUNDLE_DIR     (BUNDLE_DIR holds spritetest-ARCH.zip, pad_game-ARCH.zip)
set -euo pipefail
arch=$1 root=$2 dir=$3
here=$(cd "$(dirname "$0")" && pwd)
run() { bash "$here/device_run.sh" "$arch" "$root" "$@"; }
status=0
run pad "$dir/pad_game-$arch.zip" || status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || exit 1
run music "$dir/pad_game-$arch.zip"
run term "$dir/spritetest-$arch.zip"
lib=libfluidsynth.so.3
if unzip -p "$dir/pad_game-$arch.zip" pad_game/bundle.json | grep -q '"mixer": "lean"'; then
  lib=libmikmod.so.3
fi
if out=$(run pad "$dir/pad_game-$arch.zip" "$lib" 2>&1); then
  echo "$out"
  echo "FAIL: the bundle without $lib passed"
  exit 1
fi
grep -q "$lib: cannot open shared object file" <<<"$out" ||
  { echo "$out"; echo "FAIL: the bundle without $lib failed for another reason"; exit 1; }
echo "ok: $arch: without $lib the bundle fails as it should: $(grep -m1 'error while loading' <<<"$out")"
