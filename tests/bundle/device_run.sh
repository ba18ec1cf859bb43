#!/usr/bin/env bash
# Runs a game bundle as a handheld would: the zip unpacked into a folder whose path has a space,
# ';', ':' and '$LIB' (which the loader would split and expand in a library path) on the device's
# SD card, launch.sh started by the device's own shell (busybox) from another
# working directory, in the device root as its whole file system (a chroot in a private user
# and mount namespace), so launch.sh looks for SDL where that device has it and the loader finds
# only the device's libraries and the bundle's; the ARM binaries are run by qemu through a
# binfmt_misc handler that exists only in that namespace.
#   device_run.sh ARCH DEVICE_ROOT pad ZIP [WITHOUT_LIB]   scripted keys: effect heard, exit 0
#   device_run.sh ARCH DEVICE_ROOT term ZIP [WITHOUT_LIB]  runs a few seconds, SIGTERM: exit 0
#   device_run.sh ARCH DEVICE_ROOT music ZIP          the pad game's tracker tune is heard
# WITHOUT_LIB removes that library from the unpacked bundle first (the fixture that must fail);
# SPRITEFW_SDL in the environment is passed on to launch.sh.
# Exit 77 (skipped) where binfmt_misc or user namespaces are not available.
set -euo pipefail
arch=$1 device_root=$(cd "$2" && pwd) mode=$3 zip=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
without=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

# ELF header of the architecture's executables, as qemu's binfmt configuration matches them.
case "$arch" in
  armel|armhf)
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    qemu=/usr/bin/qemu-arm-static cpu=$([ "$arch" = armel ] && echo arm926 || echo cortex-a7) ;;
  arm64)
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    qemu=/usr/bin/qemu-aarch64-static cpu=cortex-a53 ;;
  *) echo "device_run: no emulated device for '$arch'" >&2; exit 2 ;;
esac
[ -x "$qemu" ] || { echo "device_run: no $qemu (qemu-user-static); skipped"; exit 77; }
if ! unshare -U -r -m sh -c 'mount -t binfmt_misc none /proc/sys/fs/binfmt_misc && chroot / true' 2>/dev/null; then
  echo "device_run: no binfmt_misc or chroot in a private user and mount namespace here; skipped"
  exit 77
fi

[ -x "$device_root/bin/sh" ] || { echo "FAIL: the device root $device_root has no bin/sh"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder name the loader would split at ':' and ';' and expand '$LIB' in, as a library path.
card="$work/SD card;1:\$LIB/Games"
mkdir -p "$card" "$work/elsewhere"
(cd "$card" && unzip -q "$zip")
# Taken whole first: head stopping early would fail the pipe under pipefail.
entries=$(unzip -Z1 "$zip")
name=${entries%%/*}
bundle="$card/$name"
if [ -n "$without" ]; then
  [ -f "$bundle/lib/$without" ] || [ -f "$bundle/lib/sdl12/$without" ] || [ -f "$bundle/lib/fallback/$without" ] ||
    { echo "FAIL: the bundle has no lib/$without to leave out"; exit 1; }
  rm -f "$bundle/lib/$without" "$bundle/lib/sdl12/$without" "$bundle/lib/fallback/$without"
fi

# Starts launch.sh in the namespace; called as a background job, whose process unshare, sh,
# chroot and launch.sh each replace by exec, so $! is the game's own process.
on_device="/mnt/SDCARD/SD card;1:\$LIB/Games/$name"
launch() {
  cd "$work/elsewhere" &&
  QEMU_CPU=$cpu SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="/mnt/SDCARD/out.raw" SDL_DISKAUDIODELAY=46 \
  exec unshare -U -r -m sh -c '
     mount -t binfmt_misc none /proc/sys/fs/binfmt_misc &&
     printf "%s" ":device:M::$1:$2:$3:F" > /proc/sys/fs/binfmt_misc/register &&
     mount --rbind /proc "$4/proc" && mount --rbind /dev "$4/dev" &&
     mount -t tmpfs card "$4/mnt" && mkdir "$4/mnt/SDCARD" && mount --bind "$5" "$4/mnt/SDCARD" &&
     root=$4 && shift 5 && exec chroot "$root" /bin/sh "$@"' \
     device "$magic" "$mask" "$qemu" "$device_root" "$work" "$on_device/launch.sh" "$@"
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
status=0
# Waits for the game, killing it if it hangs for five minutes (no helper process left behind).
finish() {
  local pid=$1 i
  for i in $(seq 1 3000); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
}
case "$mode" in
  pad)
    launch 20:right 50:-right 100:space 103:-space 300:escape & pid=$!
    finish "$pid"
    echo "$arch $name: exit $status; log: $(grep -m1 '^pad_game:' "$bundle/log.txt" || head -c 300 "$bundle/log.txt")"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$bundle/log.txt"; exit 1; }
    expect_sdl
    grep -Eq '^pad_game: 301 frames, player at [0-9]+,120, 1 jumps$' "$bundle/log.txt" ||
      { echo "FAIL: unexpected game output"; cat "$bundle/log.txt"; exit 1; }
    python3 "$here/../install/check_disk_audio.py" "$work/out.raw" "$bundle/data/jump.wav" 0.5
    ;;
  music)
    # The second button plays music slot 1 (tune.mod) once: silence before, the tune after.
    launch 20:x 23:-x 200:escape & pid=$!
    finish "$pid"
    echo "$arch $name: exit $status; log: $(grep -m1 '^pad_game:' "$bundle/log.txt" || head -c 300 "$bundle/log.txt")"
    [ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$bundle/log.txt"; exit 1; }
    expect_sdl
    python3 - "$work/out.raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
data = data[: len(data) - len(data) % 4]
v = struct.unpack("<%dh" % (len(data) // 2), data)
frames = list(zip(v[0::2], v[1::2]))
sounding = [i for i, f in enumerate(frames) if f != (0, 0)]
RATE = 22050
# Both channels carry the tune for a good part of a second; nothing sounds before the press.
if len(sounding) < RATE // 4:
    print("FAIL: %d sounding frames of %d: the tune was not heard" % (len(sounding), len(frames)))
    sys.exit(1)
if sounding[0] < RATE // 10:
    print("FAIL: sound at %.3f s, before the button was pressed" % (sounding[0] / RATE))
    sys.exit(1)
print("ok: silent for %.3f s, then %d sounding frames (%.2f s)" % (sounding[0] / RATE, len(sounding), len(sounding) / RATE))
PY
    ;;
  term)
    launch & pid=$!
    # Audio output begins after SDL_Init, which made SIGTERM a quit event; then a few seconds more.
    for _ in $(seq 1 600); do
      [ -s "$work/out.raw" ] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.1
    done
    sleep 3
    kill -TERM "$pid" 2>/dev/null || true
    finish "$pid"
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
