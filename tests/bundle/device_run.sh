#!/usr/bin/env bash
# Runs a game bundle as a handheld would, with spritefw-try-bundle (the command a game's
# developer runs; SPRITEFW_TRY_BUNDLE names another copy, e.g. an installed one, default the
# tree's): the zip unpacked into a folder whose path has a space, ';', ':' and '$LIB', launch.sh
# started from another working directory through the device's loader, the ARM binaries run by
# qemu in a private user and mount namespace with the device root (C library and SDL 1.2 alone)
# as qemu's library prefix; then checks what the game did.
#   device_run.sh ARCH DEVICE_ROOT pad ZIP [WITHOUT_LIB]   scripted keys: effect heard, exit 0
#   device_run.sh ARCH DEVICE_ROOT term ZIP [WITHOUT_LIB]  runs a few seconds, SIGTERM: exit 0
# WITHOUT_LIB removes that library from the unpacked bundle first (the fixture that must fail).
# Exit 77 (skipped) where qemu, binfmt_misc, overlay mounts or user namespaces are not available.
set -euo pipefail
arch=$1 device_root=$2 mode=$3 zip=$4
without=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
try=${SPRITEFW_TRY_BUNDLE:-$here/../../tools/pkg/spritefw-try-bundle}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder name the loader would split at ':' and ';' and expand '$LIB' in, as a library path.
card="$work/SD card;1:\$LIB/Games"
entries=$(unzip -Z1 "$zip")
name=${entries%%/*}
bundle="$card/$name"
try_args=(--device-root "$device_root" --card "$card" --audio "$work/out.raw" ${without:+--without "$without"})

status=0
case "$mode" in
  pad)
    bash "$try" "${try_args[@]}" "$arch" "$zip" -- 20:right 50:-right 100:space 103:-space 300:escape \
      > "$work/try.out" 2>&1 || status=$?
    [ "$status" = 77 ] && { cat "$work/try.out"; exit 77; }
    echo "$arch $name: exit $status; log: $(grep -m1 '^pad_game:' "$bundle/log.txt" 2>/dev/null || head -c 300 "$bundle/log.txt" 2>/dev/null)"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$work/try.out"; exit 1; }
    grep -Eq '^pad_game: 301 frames, player at [0-9]+,120, 1 jumps$' "$bundle/log.txt" ||
      { echo "FAIL: unexpected game output"; cat "$bundle/log.txt"; exit 1; }
    python3 "$here/../install/check_disk_audio.py" "$work/out.raw" "$bundle/data/jump.wav" 0.5
    ;;
  term)
    # A few seconds after its audio opened (after SDL_Init, which made SIGTERM a quit event).
    bash "$try" "${try_args[@]}" --term-after 3 "$arch" "$zip" > "$work/try.out" 2>&1 || status=$?
    [ "$status" = 77 ] && { cat "$work/try.out"; exit 77; }
    echo "$arch $name: exit $status after SIGTERM; log: $(head -c 300 "$bundle/log.txt" 2>/dev/null | tr '\n' ' ')"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$work/try.out"; exit 1; }
    if grep -E 'cannot load|error while loading|cannot open shared object' "$bundle/log.txt"; then
      echo "FAIL: a load failure in log.txt"; exit 1
    fi
    [ -s "$work/out.raw" ] || { echo "FAIL: the program never opened its audio"; exit 1; }
    ;;
  *) echo "device_run: unknown mode '$mode'" >&2; exit 2 ;;
esac
# The command prints the game's log.txt after its status line.
grep -q "^spritefw-try-bundle: $arch $name on the device root .*: exit status $status; its log.txt:$" "$work/try.out" ||
  { echo "FAIL: spritefw-try-bundle did not report the status"; cat "$work/try.out"; exit 1; }
echo "ok: $arch $name ran as on a device${without:+ (without $without)}"
