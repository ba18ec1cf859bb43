#!/usr/bin/env bash
# Runs a game bundle as a handheld would, through spritefw-try-bundle (the command a game's
# developer runs): the zip unpacked into a folder whose path has a space, ';', ':' and '$LIB'
# (which the loader would split and expand in a library path) on the device's SD card,
# launch.sh started by the device's own shell (busybox) in the device root as its whole file
# system (a chroot in a private user and mount namespace), so launch.sh looks for SDL where that
# device has it and the loader finds only the device's libraries and the bundle's; the ARM
# binaries are run by qemu through a binfmt_misc handler that exists only in that namespace.
#   device_run.sh ARCH DEVICE_ROOT pad ZIP [WITHOUT_LIB]   scripted keys: effect heard, exit 0
#   device_run.sh ARCH DEVICE_ROOT term ZIP [WITHOUT_LIB]  runs a few seconds, SIGTERM: exit 0
# WITHOUT_LIB removes that library from the unpacked bundle first (the fixture that must fail);
# SPRITEFW_SDL in the environment is passed on to launch.sh.
# Exit 77 (skipped) where qemu, binfmt_misc, chroot or user namespaces are not available.
set -euo pipefail
arch=$1 device_root=$2 mode=$3 zip=$4
without=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# The command a game's developer runs does the device's part.
try_bundle=$here/../../tools/pkg/spritefw-try-bundle

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder name the loader would split at ':' and ';' and expand '$LIB' in, as a library path.
folder="SD card;1:\$LIB/Games"
# Taken whole first: head stopping early would fail the pipe under pipefail.
entries=$(unzip -Z1 "$zip")
name=${entries%%/*}
bundle="$work/$folder/$name"

# launch OPTION... [-- GAME-ARGUMENTS...]: the bundle on the device, its sound in out.raw; the
# command's own lines in try.out. Its skip (no game run) is this test's.
status=0
launch() {
  bash "$try_bundle" --device-root "$device_root" --card "$work" --folder "$folder" --audio "$work/out.raw" \
    ${without:+--without "$without"} "$@" >"$work/try.out" 2>&1 || status=$?
  if ! grep -q "^spritefw-try-bundle: $arch $name on the .*: exit status $status; its log.txt:$" "$work/try.out"; then
    if [ "$status" = 77 ]; then cat "$work/try.out"; exit 77; fi
    echo "FAIL: spritefw-try-bundle did not run the game (status $status):"; cat "$work/try.out"; exit 1
  fi
  # Before the game's log.txt, nothing: the device's shell ran launch.sh without a complaint.
  if [ "$(grep -m1 -n '^spritefw-try-bundle: ' "$work/try.out" | cut -d: -f1)" != 1 ]; then
    echo "FAIL: on the way to the game:"; sed '/^spritefw-try-bundle: /q' "$work/try.out"; exit 1
  fi
}

# EXPECT_SDL (device or bundled): the SDL 1.2 launch.sh must have chosen, as its log says.
expect_sdl() {
  local line
  line=$(head -1 "$bundle/log.txt")
  case ${EXPECT_SDL:-} in
    '') ;;
    device) [ "$line" = "launch.sh: SDL 1.2 from the device" ] || { echo "FAIL: expected the device's SDL 1.2: $line"; exit 1; } ;;
    bundled) [ "$line" = "launch.sh: SDL 1.2 from the bundle (lib/sdl12)" ] || { echo "FAIL: expected the bundle's SDL 1.2: $line"; exit 1; } ;;
    *) echo "device_run: unknown EXPECT_SDL '$EXPECT_SDL'" >&2; exit 2 ;;
  esac
}
case "$mode" in
  pad)
    launch "$arch" "$zip" -- 20:right 50:-right 100:space 103:-space 300:escape
    echo "$arch $name: exit $status; log: $(grep -m1 '^pad_game:' "$bundle/log.txt" || head -c 300 "$bundle/log.txt")"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$bundle/log.txt"; exit 1; }
    expect_sdl
    grep -Eq '^pad_game: 301 frames, player at [0-9]+,120, 1 jumps$' "$bundle/log.txt" ||
      { echo "FAIL: unexpected game output"; cat "$bundle/log.txt"; exit 1; }
    python3 "$here/../install/check_disk_audio.py" "$work/out.raw" "$bundle/data/jump.wav" 0.5
    ;;
  term)
    # A few seconds after its audio opened (after SDL_Init, which made SIGTERM a quit event).
    launch --term-after 3 "$arch" "$zip"
    echo "$arch $name: exit $status after SIGTERM; log: $(head -c 300 "$bundle/log.txt" | tr '\n' ' ')"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$bundle/log.txt"; exit 1; }
    expect_sdl
    if grep -E 'cannot load|error while loading|cannot open shared object' "$bundle/log.txt"; then
      echo "FAIL: a load failure in log.txt"; exit 1
    fi
    [ -s "$work/out.raw" ] || { echo "FAIL: the program never opened its audio"; exit 1; }
    ;;
  *) echo "device_run: unknown mode '$mode'" >&2; exit 2 ;;
esac
echo "ok: $arch $name ran as on a device${without:+ (without $without)}"
