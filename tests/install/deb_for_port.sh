#!/usr/bin/env bash
# The framework's Debian packages made for an ARM port are that port's: both packages name its
# architecture, the shared library in its multiarch folder is built for its ABI, and Depends
# come from the port's shlibs files (the C library and SDL 1.2 with a version, the -dev package
# on SDL 1.2's).
#   deb_for_port.sh ARCH RUNTIME.deb DEV.deb      (armel, armhf, arm64)
set -euo pipefail
arch=${1:?usage: deb_for_port.sh ARCH RUNTIME.deb DEV.deb}
runtime=${2:?usage: deb_for_port.sh ARCH RUNTIME.deb DEV.deb}
dev=${3:?usage: deb_for_port.sh ARCH RUNTIME.deb DEV.deb}
case $arch in
  armel) triplet=arm-linux-gnueabi want_elf='Machine: *ARM.*Flags:.*soft-float' ;;
  armhf) triplet=arm-linux-gnueabihf want_elf='Machine: *ARM.*Flags:.*hard-float' ;;
  arm64) triplet=aarch64-linux-gnu want_elf='Machine: *AArch64' ;;
  *) echo "deb_for_port.sh: unknown architecture '$arch' (armel, armhf or arm64)" >&2; exit 2 ;;
esac

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$runtime" "$unpacked"
header=$(readelf -h "$unpacked/usr/lib/$triplet/libspritefw.so.2.0.0" 2>&1 || true)
depends=$(dpkg-deb -f "$runtime" Depends)
dev_depends=$(dpkg-deb -f "$dev" Depends)

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for deb in "$runtime" "$dev"; do
  deb_arch=$(dpkg-deb -f "$deb" Architecture)
  [ "$deb_arch" = "$arch" ] || fail "$deb: Architecture '$deb_arch', not $arch"
done
if ! grep -Eq "$want_elf" <<<"$(tr '\n' ' ' <<<"$header")"; then
  fail "$runtime: usr/lib/$triplet/libspritefw.so.2.0.0 is not built for $arch:"
  echo "$header" >&2
fi
[[ "$depends" == *"libc6 (>= "* ]] || fail "$runtime: Depends '$depends' has no versioned libc6"
[[ "$depends" == *libsdl1.2debian* ]] || fail "$runtime: Depends '$depends' has no libsdl1.2debian"
[[ "$dev_depends" == *libsdl1.2-dev* ]] || fail "$dev: Depends '$dev_depends' has no libsdl1.2-dev"
[ $status -eq 0 ] || exit 1
echo "ok: $(basename "$runtime"), $(basename "$dev"): Depends: $depends"
