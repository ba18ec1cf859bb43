#!/usr/bin/env bash
# Cross-builds the program and its tests for Debian armel (ARMv5TE, soft-float: the
# handheld's nearest target) and runs the unit tests and the cross checks under qemu.
# The sysroot of armel packages is made on first use (tools/make-sysroot-armel).
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh
bash tools/install-deps.sh "${BUILD_PACKAGES[@]}" "${ARMEL_HOST_PACKAGES[@]}"

sysroot=build-armel-sysroot
# The sysroot is remade when the script that makes it, the cross compiler or the host's
# release changes.
stamp=$sysroot/.made-by
want=$({ cat tools/make-sysroot-armel; arm-linux-gnueabi-g++ -dumpfullversion; cat /etc/debian_version; } |
       sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  bash tools/make-sysroot-armel "$sysroot"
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
