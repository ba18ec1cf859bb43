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
. tools/apt/packages.sh
bash tools/apt/install-deps.sh "${BUILD_PACKAGES[@]}" "${ARM_HOST_PACKAGES[@]}" "${DEB_PACKAGES[@]}" "${BUNDLE_PACKAGES[@]}" "g++-$triplet"
started=$(date +%s)
step() { echo "test-arm.sh $arch: $1 after $(( $(date +%s) - started )) s"; }

sysroot=build-$arch-sysroot
# The sysroot is remade when the command that makes it, the cross compiler or the host's
# release changes.
stamp=$sysroot/.made-by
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
# The program's shell-script tests drive a desktop window; they are left to test.sh. The
# bundle's SDL_mixer is built (or found in its cache) and checked against Debian's (mixer).
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|cross|mixer'
step "tests passed"

# The Debian packages for ARCH, from a cross build for /usr: their architecture, the shared
# library built for the port in its multiarch folder, Depends from the port's shlibs files,
# lintian-clean, and the -dev package installable beside the host's (Multi-Arch: same).
# Taken whole first: a failing command must stop the script, which a process substitution hides.
listed=$(bash tools/pkg/make-deb --arch "$arch" --sysroot "$sysroot")
mapfile -t debs <<<"$listed"
listed=$(bash tools/pkg/make-deb)
mapfile -t host_debs <<<"$listed"
bash tests/install/deb_for_port.sh "$arch" "${debs[@]}"
# The check itself refuses packages of another architecture (the host's).
if bash tests/install/deb_for_port.sh "$arch" "${host_debs[@]}" >/dev/null 2>&1; then
  echo "FAIL: deb_for_port.sh takes the host's packages for $arch ones" >&2
  exit 1
fi
bash tests/install/lintian_clean.sh "${debs[@]}"
bash tests/install/multiarch_same.sh "${host_debs[1]}" "${debs[1]}"
step "packages checked"

# The game bundles for ARCH, their contents, and both run as on a device: a root of the port's
# C library and SDL 1.2 alone (made on first use in build-ARCH-device/), qemu through a private
# binfmt_misc handler. Skipped (77) where user namespaces or binfmt_misc are not available.
listed=$(bash tools/pkg/make-bundle "$arch" "$sysroot")
mapfile -t bundles <<<"$listed"
bash tests/bundle/bundle_contents.sh "${bundles[0]}" spritetest "$arch" data "$triplet-objdump"
bash tests/bundle/bundle_contents.sh "${bundles[1]}" pad_game "$arch" data "$triplet-objdump"
device=build-$arch-device
stamp=$device/.made-by
want=$({ cat tools/pkg/make-device-root tools/apt/port-apt.sh; cat /etc/debian_version; } | sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  bash tools/pkg/make-device-root "$arch" "$device"
  echo "$want" > "$stamp"
fi
bash tests/bundle/device_test.sh "$arch" "$device" "$(dirname "${bundles[0]}")" || [ $? -eq 77 ]
step "bundles checked"
