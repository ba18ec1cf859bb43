# The device roots of tools/pkg/make-device-root the tests run bundles on, kept beside the
# sysroot command's download cache, outside the tree, and shared by every checkout (sourced, not
# run). A root is remade when the tools that make it or the host's release changed.
#   device_root_hold ARCH CLASS   sets DEVICE_ROOT to the root's folder and holds it under a
#                                 shared lock on fd 8 (so not in a command substitution)
#   device_root_release           lets it go (another run may then remake it)
# shellcheck shell=bash

DEVICE_ROOTS_TREE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

device_root_hold() {
  local arch=$1 class=$2 roots device want
  roots=${SPRITEFW_SYSROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/spritefw-sysroot}/device-roots
  mkdir -p "$roots"
  want=$({ cat "$DEVICE_ROOTS_TREE/tools/pkg/make-device-root" "$DEVICE_ROOTS_TREE/tools/apt/port-apt.sh" \
               "$DEVICE_ROOTS_TREE/tools/apt/host-apt-sources.sh"; cat /etc/debian_version; } |
         sha256sum | cut -d' ' -f1)
  device=$roots/$arch-$class
  # Another checkout's run may use or remake the same root: made under an exclusive lock,
  # used under a shared one.
  exec 8>"$device.lock"
  flock 8
  if [ "$(cat "$device/.made-by" 2>/dev/null)" != "$want" ]; then
    # A root made before make-device-root marked its roots.
    if [ -d "$device" ] && [ ! -e "$device/.spritefw-device-root" ] && [ -e "$device/usr/lib" ]; then
      rm -rf "$device"
    fi
    bash "$DEVICE_ROOTS_TREE/tools/pkg/make-device-root" "$arch" "$device" "$class" >&2 || return 1
    echo "$want" > "$device/.made-by"
  fi
  flock -s 8
  DEVICE_ROOT=$device
}

device_root_release() { exec 8>&-; }
