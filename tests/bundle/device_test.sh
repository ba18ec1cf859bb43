#!/usr/bin/env bash
# The two bundles of one architecture on one emulated device (device_run.sh), whose class
# (make-device-root) says which SDL 1.2 launch.sh must choose: the device's own on debian and
# sdl12 roots, the bundle's lib/sdl12/ on an sdl2 root, which has none. On each: the pad game
# sounds its effect and its tracker tune and exits 0, the test program runs and ends with 0 on
# SIGTERM, and the pad game's bundle one library short (one SDL_mixer needs, not the game
# itself) fails to start with the loader's reason in log.txt. On an sdl2 root also: the
# device's SDL forced, or the bundle without its SDL 1.2, fails, with one line in log.txt.
#   device_test.sh ARCH DEVICE_ROOT BUNDLE_DIR CLASS   (BUNDLE_DIR holds spritetest-ARCH.zip, pad_game-ARCH.zip)
set -euo pipefail
arch=$1 root=$2 dir=$3 class=$4
here=$(cd "$(dirname "$0")" && pwd)
case $class in
  debian|sdl12) sdl=device ;;
  sdl2) sdl=bundled ;;
  *) echo "device_test: unknown device class '$class'" >&2; exit 2 ;;
esac
run() { EXPECT_SDL=$sdl bash "$here/device_run.sh" "$arch" "$root" "$@"; }
status=0
run pad "$dir/pad_game-$arch.zip" || status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || exit 1
run music "$dir/pad_game-$arch.zip"
run term "$dir/spritetest-$arch.zip"

# must_fail WHAT EXPECTED_LOG_TEXT device_run-arguments...: the run fails, for that reason.
must_fail() {
  local what=$1 reason=$2 out
  shift 2
  if out=$("$@" 2>&1); then
    echo "$out"; echo "FAIL: $arch $class: $what passed"; exit 1
  fi
  grep -qF -- "$reason" <<<"$out" ||
    { echo "$out"; echo "FAIL: $arch $class: $what failed for another reason than '$reason'"; exit 1; }
  echo "ok: $arch $class: $what fails as it should: $(grep -m1 -F -- "$reason" <<<"$out")"
}

# The library left out: the first one SDL_mixer needs that the bundle carries (in lib/ or
# lib/fallback/) and the device has no copy of.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -p "$dir/pad_game-$arch.zip" pad_game/lib/libSDL_mixer-1.2.so.0 > "$work/mixer"
unzip -Z1 "$dir/pad_game-$arch.zip" > "$work/files"
short=''
for soname in $(readelf -d "$work/mixer" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  # SDL 1.2 itself has its own cases below.
  [ "$soname" != libSDL-1.2.so.0 ] || continue
  grep -Eqx "pad_game/lib/(sdl12/|fallback/)?$soname" "$work/files" || continue
  [ -z "$(find "$root" -name "$soname" -print -quit)" ] || continue
  short=$soname
  break
done
[ -n "$short" ] || { echo "FAIL: $arch: SDL_mixer needs no library only the bundle carries, none to leave out"; exit 1; }
must_fail "the bundle without $short" "$short: cannot open shared object file" \
  run pad "$dir/pad_game-$arch.zip" "$short"

if [ "$class" = sdl2 ]; then
  must_fail "the device's SDL 1.2 forced" "launch.sh: SPRITEFW_SDL=device, but the device has no libSDL-1.2.so.0" \
    env SPRITEFW_SDL=device EXPECT_SDL=device bash "$here/device_run.sh" "$arch" "$root" pad "$dir/pad_game-$arch.zip"
  must_fail "the bundle without its SDL 1.2" "launch.sh: no SDL 1.2 to load" \
    run pad "$dir/pad_game-$arch.zip" libSDL-1.2.so.0
fi
