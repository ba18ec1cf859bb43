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
want=$({ cat tools/pkg/spritefw-sysroot tools/apt/host-apt-sources.sh; "$triplet-g++" -dumpfullversion; cat /etc/debian_version; } |
       sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  bash tools/pkg/spritefw-sysroot --package libgtest-dev --package libgmock-dev "$arch" "$sysroot"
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
# A glibc floor the sysroot cannot reach stops the configure step: 2.28 on armhf's Debian 11 (its
# libstdc++ needs glibc 2.29's exp, log and pow), 2.17 on arm64's (its libstdc++ needs
# GLIBC_2.18), 2.30 on armel's Debian 12.
case $arch in armel) floor=2.30 ;; arm64) floor=2.17 ;; *) floor=2.28 ;; esac
bash tests/bundle/floor_configure_case.sh "$PWD/cmake/toolchain-$arch.cmake" "$sysroot" "$floor"

# The Debian packages for ARCH, from a cross build for /usr: their architecture, the shared
# library built for the port in its multiarch folder, Depends from the port's shlibs files,
# lintian-clean, and the -dev package installable beside the host's (Multi-Arch: same).
# Taken whole first: a failing command must stop the script, which a process substitution hides.
# --install: the packages unpacked into the sysroot as well, which the README's shipping
# commands then build a game against.
listed=$(bash tools/pkg/make-deb --arch "$arch" --sysroot "$sysroot" --install -j "$jobs")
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
# The pad game built as the README ships it: from the sysroot's installed examples, with its
# toolchain file and CMake package (the host's -dev package has the same files).
rm -rf "build-$arch-shipped"
env -u CC -u CXX cmake -S "$sysroot/usr/share/spritefw/examples" -B "build-$arch-shipped" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/$sysroot/usr/share/spritefw/cmake/toolchain-$arch.cmake" \
  -DSPRITEFW_SYSROOT="$PWD/$sysroot" >/dev/null
cmake --build "build-$arch-shipped" --target pad_game -j "$jobs" >/dev/null
grep -q "^spritefw_DIR:PATH=$PWD/$sysroot/usr/lib/$triplet/cmake/spritefw$" "build-$arch-shipped/CMakeCache.txt" ||
  { echo "FAIL: the shipped build did not take the sysroot's installed CMake package" >&2; exit 1; }
file -b "build-$arch-shipped/pad_game" | grep -q "$([ "$arch" = arm64 ] && echo aarch64 || echo ARM)" ||
  { echo "FAIL: build-$arch-shipped/pad_game is not an $arch program" >&2; exit 1; }
step "packages checked, a game built against them in the sysroot"

# The game bundles for ARCH, their contents, and both run as on a device of each class a
# firmware is like (tools/pkg/make-device-root: today's Debian; the floor release with classic
# SDL 1.2; the floor release with SDL 2 only; armel has its Debian root alone), booted from the
# device's own shell in a chroot, qemu through a private binfmt_misc handler. The roots are kept
# beside the sysroot command's download cache, outside the tree. Skipped (77) where user
# namespaces or binfmt_misc are not available.
listed=$(bash tools/pkg/make-bundle "$arch" "$sysroot")
mapfile -t bundles <<<"$listed"
bash tests/bundle/bundle_contents.sh "${bundles[0]}" spritetest "$arch" data "$triplet-objdump"
bash tests/bundle/bundle_contents.sh "${bundles[1]}" pad_game "$arch" data "$triplet-objdump"
case $arch in
  armel) classes=(debian) ;;
  *) classes=(debian sdl12 sdl2) ;;
esac
. tools/testing/device-roots.sh
for class in "${classes[@]}"; do
  device_root_hold "$arch" "$class"
  device=$DEVICE_ROOT
  bash tests/bundle/device_test.sh "$arch" "$device" "$(dirname "${bundles[0]}")" "$class" || [ $? -eq 77 ]
  device_root_release
  step "bundles checked on the $class device"
done
