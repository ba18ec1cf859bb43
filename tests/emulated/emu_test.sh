#!/usr/bin/env bash
# The pad game's bundle on a whole emulated handheld of one port (emulated_device.py): a boot
# over each device root runs the pad game (a held frame compared with the screen, keys, sound,
# the SDL 1.2 launch.sh chose, exit status, log.txt) and a bundle whose game crashes; then a
# boot with an init that hangs and a short limit must fail with the console's tail. The roots
# are the firmware classes of tools/pkg/make-device-root that the port's devices are like:
# armhf the older SDL 1.2 firmware (sdl12: the device's SDL), arm64 the SDL 2 firmware (sdl2:
# the bundle's own). Inputs, each with its default:
#   SPRITEFW_EMU_CLASSES  the device roots' classes, a boot each (armhf "sdl12", arm64 "sdl2";
#                         "debian" is today's Debian), kept with the device test's roots
#   SPRITEFW_EMU_ROOT     a device root to boot instead of those
#   SPRITEFW_EMU_BUNDLE   the pad game's zip (build-bundle-ARCH/pad_game-ARCH.zip, made when missing)
#   SPRITEFW_EMU_KERNEL_SUITE  the release whose kernel boots (the host's)
#   SPRITEFW_DEVICE_KERNEL the kernel's folder (~/.cache/spritefw-device-kernel/ARCH[-SUITE])
#   EMU_BOOT_LIMIT, EMU_RUN_LIMIT, EMU_HANG_LIMIT  the time limits in seconds
#   ./tests/emulated/emu_test.sh ARCH            (armhf, arm64)
#   ./tests/emulated/emu_test.sh --probe ARCH    why the machine cannot run it (status 1), or 0
set -euo pipefail
cd "$(dirname "$0")/../.."
probe=0
[ "${1:-}" = --probe ] && { probe=1; shift; }
arch=${1:?usage: emu_test.sh [--probe] armhf|arm64}
case "$arch" in
  armhf) qemu=qemu-system-arm triplet=arm-linux-gnueabihf classes=sdl12 ;;
  arm64) qemu=qemu-system-aarch64 triplet=aarch64-linux-gnu classes=sdl2 ;;
  *) echo "emu_test.sh: no emulated device for '$arch' (armhf, arm64)" >&2; exit 2 ;;
esac
. tools/apt/packages.sh
kernel_suite=${SPRITEFW_EMU_KERNEL_SUITE:-}
kernel=${SPRITEFW_DEVICE_KERNEL:-${HOME:-/root}/.cache/spritefw-device-kernel/$arch${kernel_suite:+-$kernel_suite}}
suite_arg=()
[ -z "$kernel_suite" ] || suite_arg=(--suite "$kernel_suite")
read -r -a classes <<<"${SPRITEFW_EMU_CLASSES:-$classes}"
for class in "${classes[@]}"; do
  case $class in debian|sdl12|sdl2) ;; *) echo "emu_test.sh: unknown device class '$class' (debian, sdl12, sdl2)" >&2; exit 2 ;; esac
done
# depmod and modprobe live in sbin, which a user's PATH may leave out.
export PATH=$PATH:/usr/sbin:/sbin

if [ "$probe" = 1 ]; then
  if ! command -v "$qemu" >/dev/null; then
    . tools/testing/legs.sh
    legs_probe_apt_package qemu-system-arm >/dev/null ||
      { echo "no $qemu here, and apt cannot fetch qemu-system-arm"; exit 1; }
  fi
  if ! command -v depmod >/dev/null || ! command -v cpio >/dev/null; then
    [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null ||
      { echo "no depmod or cpio here, and no root to install kmod and cpio"; exit 1; }
  fi
  bash tools/apt/install-deps.sh "${EMU_PACKAGES[@]}" >/dev/null 2>&1 ||
    { echo "the emulated device's host packages (${EMU_PACKAGES[*]}) cannot be installed"; exit 1; }
  out=$(bash tools/pkg/device-kernel --probe "${suite_arg[@]}" "$arch" "$kernel" 2>&1) || { tail -n 1 <<<"$out"; exit 1; }
  exit 0
fi

bash tools/apt/install-deps.sh "${EMU_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${BUNDLE_PACKAGES[@]}" "gcc-$triplet"
started=$(date +%s)
step() { echo "emu_test.sh $arch: $1 after $(( $(date +%s) - started )) s"; }
kernel=$(bash tools/pkg/device-kernel "${suite_arg[@]}" "$arch" "$kernel")
step "kernel $(cat "$kernel/version") ready"

bundle=${SPRITEFW_EMU_BUNDLE:-build-bundle-$arch/pad_game-$arch.zip}
if [ ! -f "$bundle" ] && [ -z "${SPRITEFW_EMU_BUNDLE:-}" ]; then
  [ -e "build-$arch-sysroot/.spritefw-sysroot" ] || bash tools/pkg/spritefw-sysroot "$arch" "build-$arch-sysroot"
  # This leg is about the device, not the mixer: Debian's SDL_mixer spares it a cold source
  # build (the ARM legs, when they ran first, left bundles with the bundles' own).
  SPRITEFW_LEAN_MIXER=OFF bash tools/pkg/make-bundle "$arch" "build-$arch-sysroot" >/dev/null
fi
step "bundle $bundle ready"

work=build-emu-$arch
rm -rf "$work"
mkdir -p "$work"
status=0
. tools/testing/device-roots.sh
if [ -n "${SPRITEFW_EMU_ROOT:-}" ]; then
  runs=("$SPRITEFW_EMU_ROOT")
else
  runs=("${classes[@]}")
fi
for run in "${runs[@]}"; do
  if [ -n "${SPRITEFW_EMU_ROOT:-}" ]; then
    root=$run name=check
  else
    # Held (a shared lock) until the last boot is made from it; the next one lets it go.
    device_root_hold "$arch" "$run"
    root=$DEVICE_ROOT name=check-$run
  fi
  step "device root $root ready"
  python3 -B tests/emulated/emulated_device.py check "$arch" "$kernel" "$root" "$bundle" "$work/$name" || status=1
  step "the games ran over $root"
done
python3 -B tests/emulated/emulated_device.py hang "$arch" "$kernel" "$root" "$bundle" "$work/hang" || status=1
device_root_release
step "the hanging boot was caught"
exit "$status"
