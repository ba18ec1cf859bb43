#!/usr/bin/env bash
# Builds everything and runs the whole test suite with CTest: the normal build, then the
# unit tests and the program soak again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the unit tests of the armel cross build under qemu.
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh
bash tools/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# The API reference; an undocumented public name fails the build.
cmake --build build --target docs
ctest --test-dir build --output-on-failure -j "$jobs"

# The Debian package libspritefw-dev, installed with apt into a throwaway root (an overlay of
# this machine's root in a private mount namespace) and built against there.
deb=$(bash tools/make-deb build-deb)
bash tests/install/deb_in_throwaway_root.sh "$deb" || [ $? -eq 77 ]

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPRITEFW_SANITIZE=ON -DSPRITEFW_BENCH=OFF
cmake --build build-asan -j "$jobs"
# The unit tests again, and a soak of the program in a virtual X server (5,000 frames, keys pressed).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|soak'

# The unit tests cross-built for the handheld's nearest Debian port (armel) and run under qemu.
# The first run downloads about 100 MB of armel packages; SPRITEFW_TEST_ARMEL=0 leaves it out.
if [ "${SPRITEFW_TEST_ARMEL:-1}" = 1 ]; then
  ./test-armel.sh
fi
