#!/usr/bin/env bash
# The pad game's bundle on a whole emulated handheld of one port (emulated_device.py): one
# boot runs the pad game (a held frame compared with the screen, keys, sound, exit status,
# log.txt) and a bundle whose game crashes; a second boot, with an init that hangs and a short
# limit, must fail with the console's tail. Inputs, each with its default:
#   SPRITEFW_EMU_ROOT     the device root (build-ARCH-device/, made here when missing)
#   SPRITEFW_EMU_BUNDLE   the pad game's zip (build-bundle-ARCH/pad_game-ARCH.zip, likewise)
#   SPRITEFW_DEVICE_KERNEL the kernel's folder (~/.cache/spritefw-device-kernel/ARCH)
#   EMU_BOOT_LIMIT, EMU_RUN_LIMIT, EMU_HANG_LIMIT  the time limits in seconds
#   ./tests/emulated/emu_test.sh ARCH            (armhf, arm64)
#   ./tests/emulated/emu_test.sh --probe ARCH    why the machine cannot run it (status 1), or 0
set -euo pipefail
cd "$(dirname "$0")/../.."
probe=0
[ "${1:-}" = --probe ] && { probe=1; shift; }
arch=${1:?usage: emu_test.sh [--probe] armhf|arm64}
case "$arch" in
  armhf) qemu=qemu-system-arm triplet=arm-linux-gnueabihf ;;
  arm64) qemu=qemu-system-aarch64 triplet=aarch64-linux-gnu ;;
  *) echo "emu_test.sh: no emulated device for '$arch' (armhf, arm64)" >&2; exit 2 ;;
esac
. tools/apt/packages.sh
kernel=${SPRITEFW_DEVICE_KERNEL:-${HOME:-/root}/.cache/spritefw-device-kernel/$arch}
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
  out=$(bash tools/pkg/device-kernel --probe "$arch" "$kernel" 2>&1) || { tail -n 1 <<<"$out"; exit 1; }
  exit 0
fi

bash tools/apt/install-deps.sh "${EMU_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${BUNDLE_PACKAGES[@]}" "gcc-$triplet"
started=$(date +%s)
step() { echo "emu_test.sh $arch: $1 after $(( $(date +%s) - started )) s"; }
kernel=$(bash tools/pkg/device-kernel "$arch" "$kernel")
step "kernel $(cat "$kernel/version") ready"

root=${SPRITEFW_EMU_ROOT:-build-$arch-device}
if [ ! -e "$root/.spritefw-device-root" ] && [ -z "${SPRITEFW_EMU_ROOT:-}" ]; then
  bash tools/pkg/make-device-root "$arch" "$root"
fi
bundle=${SPRITEFW_EMU_BUNDLE:-build-bundle-$arch/pad_game-$arch.zip}
if [ ! -f "$bundle" ] && [ -z "${SPRITEFW_EMU_BUNDLE:-}" ]; then
  [ -e "build-$arch-sysroot/.spritefw-sysroot" ] || bash tools/pkg/spritefw-sysroot "$arch" "build-$arch-sysroot"
  bash tools/pkg/make-bundle "$arch" "build-$arch-sysroot" >/dev/null
fi
step "device root $root and bundle $bundle ready"

work=build-emu-$arch
rm -rf "$work"
mkdir -p "$work"
status=0
python3 -B tests/emulated/emulated_device.py check "$arch" "$kernel" "$root" "$bundle" "$work/check" || status=1
step "the games ran"
python3 -B tests/emulated/emulated_device.py hang "$arch" "$kernel" "$root" "$bundle" "$work/hang" || status=1
step "the hanging boot was caught"
exit "$status"
