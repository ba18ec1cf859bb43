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

# The Debian packages for armel, from a cross build for /usr: their architecture, an ARM shared
# library in Debian's armel multiarch folder, Depends from armel's shlibs files, lintian-clean,
# and the -dev package installable beside the host's (Multi-Arch: same).
mapfile -t debs < <(bash tools/pkg/make-deb --arch armel --sysroot "$sysroot")
mapfile -t host_debs < <(bash tools/pkg/make-deb)
runtime=${debs[0]} dev=${debs[1]}
arch=$(dpkg-deb -f "$runtime" Architecture)
unpacked=$(mktemp -d)
dpkg-deb -x "$runtime" "$unpacked"
lib=$(file -b "$unpacked/usr/lib/arm-linux-gnueabi/libspritefw.so.2.0.0" 2>&1)
rm -rf "$unpacked"
depends=$(dpkg-deb -f "$runtime" Depends)
if [ "$arch" != armel ] || [ "$(dpkg-deb -f "$dev" Architecture)" != armel ] || [[ "$lib" != *"ARM, EABI5"* ]] ||
   [[ "$depends" != *"libc6 (>= "* ]] || [[ "$depends" != *libsdl1.2debian* ]] ||
   [[ "$(dpkg-deb -f "$dev" Depends)" != *libsdl1.2-dev* ]]; then
  echo "FAIL: $runtime: architecture '$arch', library '$lib', Depends '$depends'" >&2
  exit 1
fi
echo "ok: $(basename "$runtime"): armel, $lib, Depends: $depends"
bash tests/install/lintian_clean.sh "${debs[@]}"
bash tests/install/multiarch_same.sh "${host_debs[1]}" "$dev"
