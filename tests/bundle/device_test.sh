#!/usr/bin/env bash
# The two bundles of one architecture on its emulated device (device_run.sh): the pad game
# sounds its effect and exits 0, the test program runs and ends with 0 on SIGTERM, and the pad
# game's bundle with one library left out (libfluidsynth, needed by SDL_mixer, not by the game
# itself) fails to start, the loader's reason in log.txt.
#   device_test.sh ARCH DEVICE_ROOT BUNDLE_DIR     (BUNDLE_DIR holds spritetest-ARCH.zip, pad_game-ARCH.zip)
set -euo pipefail
arch=$1 root=$2 dir=$3
here=$(cd "$(dirname "$0")" && pwd)
run() { bash "$here/device_run.sh" "$arch" "$root" "$@"; }
status=0
run pad "$dir/pad_game-$arch.zip" || status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || exit 1
run term "$dir/spritetest-$arch.zip"
if out=$(run pad "$dir/pad_game-$arch.zip" libfluidsynth.so.3 2>&1); then
  echo "$out"
  echo "FAIL: the bundle without libfluidsynth.so.3 passed"
  exit 1
fi
grep -q 'libfluidsynth.so.3: cannot open shared object file' <<<"$out" ||
  { echo "$out"; echo "FAIL: the bundle without libfluidsynth.so.3 failed for another reason"; exit 1; }
echo "ok: $arch: without libfluidsynth.so.3 the bundle fails as it should: $(grep -m1 'error while loading' <<<"$out")"
