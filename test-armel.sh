#!/usr/bin/env bash
# Cross-builds the program and its tests for Debian armel (ARMv5TE, soft-float: the
# handheld's nearest target) and runs the unit tests and the cross checks under qemu.
# The sysroot of armel packages is made on first use (tools/pkg/make-sysroot-armel).
set -euo pipefail
cd "$(dirname "$0")"
. tools/pkg/packages.sh
bash tools/pkg/install-deps.sh "${BUILD_PACKAGES[@]}" "${ARMEL_HOST_PACKAGES[@]}"

sysroot=build-armel-sysroot
# The sysroot is remade when the script that makes it, the cross compiler or the host's
# release changes.
stamp=$sysroot/.made-by
want=$({ cat tools/pkg/make-sysroot-armel; arm-linux-gnueabi-g++ -dumpfullversion; cat /etc/debian_version; } |
       sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  bash tools/pkg/make-sysroot-armel "$sysroot"
  echo "$want" > "$stamp"
fi

jobs=$(nproc)
# The toolchain is read from the cache after the first configure.
toolchain=()
[ -f build-armel/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake)
cmake -S . -B build-armel "${toolchain[@]}" \
  -DARMEL_SYSROOT="$PWD/$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRITEFW_BENCH=OFF
cmake --build build-armel -j "$jobs"
# The program's shell-script tests drive a desktop window; they are left to test.sh.
ctest --test-dir build-armel --output-on-failure -j "$jobs" -L 'unit|cross'

# The Debian package for armel, from a cross build for /usr: its architecture, dependencies
# and an ARM shared library in Debian's armel multiarch folder.
# GNUInstallDirs leaves the multiarch folder to native builds; a cross build names it.
toolchain=()
[ -f build-deb-armel/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake)
deb=$(bash tools/pkg/make-deb build-deb-armel "${toolchain[@]}" -DARMEL_SYSROOT="$PWD/$sysroot" \
        -DCMAKE_INSTALL_LIBDIR=lib/arm-linux-gnueabi)
arch=$(dpkg-deb -f "$deb" Architecture)
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
lib=$(file -b "$unpacked/usr/lib/arm-linux-gnueabi/libspritefw.so.2.0.0" 2>&1)
rm -rf "$unpacked"
depends=$(dpkg-deb -f "$deb" Depends)
if [ "$arch" != armel ] || [[ "$lib" != *"ARM, EABI5"* ]] || [[ "$depends" != *libsdl1.2-dev* ]]; then
  echo "FAIL: $deb: architecture '$arch', library '$lib'" >&2
  exit 1
fi
echo "ok: $(basename "$deb"): armel, $lib"
