#!/usr/bin/env bash
# Builds everything and runs the whole test suite with CTest, as a sequence of named legs
# (docs/test-legs.md): the system's SDL 1.2, a second SDL 1.2, the Debian package in a throwaway
# root, the sanitizers, the armel, armhf and arm64 cross builds under qemu, a fresh minimal
# Debian 13, and the pad game's bundle on whole emulated handhelds. A leg the machine cannot
# give is skipped with its reason; a closing summary names each leg's result.
set -euo pipefail
cd "$(dirname "$0")"
. tools/apt/packages.sh
. tools/testing/legs.sh
bash tools/apt/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

# The normal build, the API reference (an undocumented public name fails it) and every test.
leg_system() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$jobs"
  cmake --build build --target docs
  ctest --test-dir build --output-on-failure -j "$jobs"
}

# The second SDL 1.2, unpacked into build/ and loaded through the environment (the system's
# library stays): sdl12-compat where the system has the classic library; where the system's
# already is sdl12-compat, the same over SDL 3 (by default on Debian 13; SPRITEFW_TEST_SDL3=0
# or 1 decides).
second_sdl() {
  local sdl sdl3_default
  sdl=$(ldd build/spritetest | awk '$1 == "libSDL-1.2.so.0" {print $3}')
  sdl3_default=$( (. /etc/os-release && [ "${VERSION_CODENAME:-}" = trixie ]) && echo 1 || echo 0)
  case "$(readlink -f "$sdl")" in
    *.so.0.11.*) echo sdl12-compat ;;
    *) [ "${SPRITEFW_TEST_SDL3:-$sdl3_default}" != 1 ] || echo sdl3 ;;
  esac
}
probe_backend() {
  # Without the system leg's program the leg runs, and fails.
  [ -x build/spritetest ] || return 0
  case "$(second_sdl)" in
    sdl12-compat) legs_probe_apt_package libsdl1.2-compat ;;
    sdl3) legs_probe_apt_package libsdl2-compat ;;
    *) echo "the system's SDL 1.2 is sdl12-compat already; SPRITEFW_TEST_SDL3=1 runs the suite over SDL 3"
       return 2 ;;
  esac
}
leg_backend() {
  local backend backend_env
  backend=$(second_sdl)
  [ "$backend" = sdl12-compat ] || bash tools/apt/install-deps.sh "${SDL3_PACKAGES[@]}"
  backend_env=$(bash tools/testing/sdl-backend build/sdl-backends "$backend")
  echo "Running the tests again on $backend: $backend_env"
  # shellcheck disable=SC2086
  env $backend_env ctest --test-dir build --output-on-failure -j "$jobs"
}

# The Debian packages libspritefw2 and libspritefw-dev: lintian-clean, then installed with apt
# into a throwaway root (an overlay of this machine's root in a private mount namespace) and
# built against there.
leg_package() {
  local listed debs
  # Taken whole first: a failing make-deb must stop the leg, which a process substitution hides.
  # Under a strict umask: the packages' modes must not follow the builder's.
  listed=$(umask 077 && bash tools/pkg/make-deb)
  mapfile -t debs <<<"$listed"
  bash tests/install/lintian_clean.sh "${debs[@]}"
  bash tests/install/deb_in_throwaway_root.sh "${debs[@]}"
}

# The unit tests again, and a soak of the program in a virtual X server (5,000 frames, keys pressed).
leg_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSPRITEFW_SANITIZE=ON -DSPRITEFW_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|soak'
}

# Both commands once more on a throwaway minimal Debian 13, as a new user would run them there
# (about 10 minutes, needs root), its ARM legs only with SPRITEFW_TRIXIE_ARM=1 (the ARM builds
# are tested above). test-on-debian turns this leg off inside its own run.
probe_debian13() {
  if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = trixie ]; then
    echo "this machine runs Debian 13 itself"
    return 2
  fi
  legs_probe_root_or_sudo && legs_probe_namespaces --pid && legs_probe_suite trixie
}
leg_debian13() {
  legs_probe_root_or_sudo >/dev/null
  "${LEGS_AS_ROOT[@]}" bash tools/testing/test-on-debian trixie \
    SPRITEFW_TEST_ARMEL="${SPRITEFW_TRIXIE_ARM:-0}" SPRITEFW_TEST_ARMHF="${SPRITEFW_TRIXIE_ARM:-0}" \
    SPRITEFW_TEST_ARM64="${SPRITEFW_TRIXIE_ARM:-0}"
}

# The game in headless Chromium (docs/web.md). Its first run builds the browser kit (about 14
# minutes, cached in ~/.cache/spritefw-web): so it runs by itself only where a kit was built
# before; SPRITEFW_TEST_WEB=1 runs it anyway, 0 turns it off.
probe_web() {
  local cache=${SPRITEFW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/spritefw-web}
  if [ -z "${SPRITEFW_TEST_WEB:-}" ] && ! ls "$cache" 2>/dev/null | grep -qxE 'kit-[0-9a-f]{16}'; then
    echo "no browser kit built here yet (about 14 minutes once): SPRITEFW_TEST_WEB=1 builds it"
    return 2
  fi
  # Asked for: the leg installs what it lacks.
  [ -n "${SPRITEFW_TEST_WEB:-}" ] || bash tests/web/web_test.sh --probe
}

# One line a leg: NAME, the variable whose 0 turns it off, the probe of what it needs, the
# command; --apart runs it beside the legs after it (SPRITEFW_LEGS_APART, docs/test-legs.md).
legs_begin
# The Debian 13 run shares nothing with the others (its own root and copy of the tree): it
# starts first and runs beside them where the machine has the processors for it.
leg --apart debian13 SPRITEFW_TEST_TRIXIE probe_debian13                    leg_debian13
leg system   SPRITEFW_TEST_SYSTEM  -                                           leg_system
leg backend  SPRITEFW_TEST_BACKEND probe_backend                               leg_backend
leg package  SPRITEFW_TEST_PACKAGE 'legs_probe_root && legs_probe_overlay_root' leg_package
leg asan     SPRITEFW_TEST_ASAN    legs_probe_sanitizers                       leg_asan
# The ARM ports: the first run of each downloads about 100 MB of its packages.
leg armel    SPRITEFW_TEST_ARMEL   'legs_probe_port armel'                     ./test-arm.sh armel
leg armhf    SPRITEFW_TEST_ARMHF   'legs_probe_port armhf'                     ./test-arm.sh armhf
leg arm64    SPRITEFW_TEST_ARM64   'legs_probe_port arm64'                     ./test-arm.sh arm64
# The pad game's bundle booted on a whole emulated handheld of the port, over the root of the
# firmware its devices are like (about 2 minutes each; the first run downloads the port's
# kernel, about 40 MB).
leg emu-armhf SPRITEFW_TEST_EMU_ARMHF 'bash tests/emulated/emu_test.sh --probe armhf' bash tests/emulated/emu_test.sh armhf
leg emu-arm64 SPRITEFW_TEST_EMU_ARM64 'bash tests/emulated/emu_test.sh --probe arm64' bash tests/emulated/emu_test.sh arm64
leg web      SPRITEFW_TEST_WEB     probe_web                                   bash tests/web/web_test.sh
legs_end
