#!/usr/bin/env bash
# Cross-builds the framework, the program, the examples and the unit tests for one Debian ARM
# port and runs the unit tests and the cross checks under qemu with a CPU of that port's devices:
#   ./test-arm.sh armel     ARMv5TE soft-float, -cpu arm926
#   ./test-arm.sh armhf     ARMv7-A hard-float, -cpu cortex-a7
#   ./test-arm.sh arm64     AArch64, -cpu cortex-a53
# The sysroot of the port's packages is made on first use in build-ARCH-sysroot/.
set -euo pipefail
cd "$(dirname "$0")"
arch=${1:?usage: ./test-arm.sh armel|armhf|arm64}
case $arch in
  armel) triplet=arm-linux-gnueabi ;;
  armhf) triplet=arm-linux-gnueabihf ;;
  arm64) triplet=aarch64-linux-gnu ;;
  *) echo "test-arm.sh: unknown architecture '$arch' (armel, armhf or arm64)" >&2; exit 2 ;;
esac
. tools/pkg/packages.sh
bash tools/pkg/install-deps.sh "${BUILD_PACKAGES[@]}" "${ARM_HOST_PACKAGES[@]}" "g++-$triplet"
started=$(date +%s)
step() { echo "test-arm.sh $arch: $1 after $(( $(date +%s) - started )) s"; }

sysroot=build-$arch-sysroot
# The sysroot is remade when the command that makes it, the cross compiler or the host's
# release changes.
stamp=$sysroot/.test-arm-stamp
want=$({ cat tools/pkg/spritefw-sysroot; "$triplet-g++" -dumpfullversion; cat /etc/debian_version; } |
       sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  bash tools/pkg/spritefw-sysroot --package libgtest-dev "$arch" "$sysroot"
  echo "$want" > "$stamp"
fi
step "sysroot ready"

jobs=$(nproc)
# The host's scene-frames, once for all targets: the frames the target's must equal.
env -u CC -u CXX cmake -S . -B build-arm-host -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSPRITEFW_TESTS=OFF -DSPRITEFW_BENCH=OFF >/dev/null
cmake --build build-arm-host --target scene-frames -j "$jobs" >/dev/null
export HOST_SCENE_FRAMES=$PWD/build-arm-host/scene-frames

build=build-$arch
# The toolchain is read from the cache after the first configure.
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=("-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$arch.cmake")
cmake -S . -B "$build" "${toolchain[@]}" -DSPRITEFW_SYSROOT="$PWD/$sysroot" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRITEFW_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
step "built"
# The program's shell-script tests drive a desktop window; they are left to test.sh.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|cross'
step "tests passed"
# The ARCH Debian packages are made and checked by tools/pkg/make-deb --arch ARCH.
