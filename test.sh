#!/usr/bin/env bash
# Builds everything and runs the whole test suite with CTest: the normal build, on the system's
# SDL 1.2 and on a second SDL 1.2 implementation, then the unit tests and the program soak again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the unit tests of the armel, armhf
# and arm64 cross builds under qemu, and last both commands on a fresh minimal Debian 13.
set -euo pipefail
cd "$(dirname "$0")"
. tools/pkg/packages.sh
bash tools/pkg/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# The API reference; an undocumented public name fails the build.
cmake --build build --target docs
ctest --test-dir build --output-on-failure -j "$jobs"

# The whole suite once more on a second SDL 1.2, unpacked into build/ and loaded through the
# environment (the system's library stays): sdl12-compat where the system has the classic
# library; where the system's already is sdl12-compat (Debian 13), the same over SDL 3 with
# SPRITEFW_TEST_SDL3=1. SPRITEFW_TEST_BACKEND=0 leaves it out.
sdl=$(ldd build/spritetest | awk '$1 == "libSDL-1.2.so.0" {print $3}')
case "$(readlink -f "$sdl")" in
  *.so.0.11.*) backend=sdl12-compat ;;
  *) backend=$([ "${SPRITEFW_TEST_SDL3:-0}" = 1 ] && echo sdl3 || true) ;;
esac
if [ "${SPRITEFW_TEST_BACKEND:-1}" = 1 ] && [ -n "$backend" ]; then
  [ "$backend" = sdl12-compat ] || bash tools/pkg/install-deps.sh "${SDL3_PACKAGES[@]}"
  backend_env=$(bash tools/pkg/sdl-backend build/sdl-backends "$backend")
  echo "Running the tests again on $backend: $backend_env"
  # shellcheck disable=SC2086
  env $backend_env ctest --test-dir build --output-on-failure -j "$jobs"
fi

# The Debian packages libspritefw2 and libspritefw-dev: lintian-clean, then installed with apt
# into a throwaway root (an overlay of this machine's root in a private mount namespace) and
# built against there.
# Taken whole first: a failing make-deb must stop the script, which a process substitution hides.
listed=$(bash tools/pkg/make-deb)
mapfile -t debs <<<"$listed"
bash tests/install/lintian_clean.sh "${debs[@]}"
bash tests/install/deb_in_throwaway_root.sh "${debs[@]}" || [ $? -eq 77 ]

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPRITEFW_SANITIZE=ON -DSPRITEFW_BENCH=OFF
cmake --build build-asan -j "$jobs"
# The unit tests again, and a soak of the program in a virtual X server (5,000 frames, keys pressed).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|soak'

# The unit tests cross-built for the handhelds' Debian ports (armel, armhf, arm64) and run under
# qemu. The first run downloads about 100 MB of packages per port; SPRITEFW_TEST_ARMEL=0 leaves
# them out. A port whose packages the host's release lacks is skipped with a line saying why.
if [ "${SPRITEFW_TEST_ARMEL:-1}" = 1 ]; then
  for arch in armel armhf arm64; do
    if reason=$(bash tools/pkg/spritefw-sysroot --probe "$arch" 2>&1); then
      ./test-arm.sh "$arch"
    else
      echo "SKIP: $reason"
    fi
  done
fi

# Both commands once more on a throwaway minimal Debian 13, as a new user would run them there
# (tools/pkg/test-on-debian; about 10 minutes, needs root), its armel leg only with
# SPRITEFW_TRIXIE_ARMEL=1 (the armel build is tested above). SPRITEFW_TEST_TRIXIE=0 leaves
# it out; it is left out on Debian 13 itself and inside such a run.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "${SPRITEFW_TEST_TRIXIE:-1}" = 1 ] && [ "$codename" != trixie ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" bash tools/pkg/test-on-debian trixie SPRITEFW_TEST_ARMEL="${SPRITEFW_TRIXIE_ARMEL:-0}"
fi
