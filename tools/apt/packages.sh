# Package lists shared by run.sh and test.sh (sourced, not run). TEST_PACKAGES holds what the
# suite in build/ needs (unzip reads the bundles the bundle tests make; SDL 2 and SDL2_image build
# the benchmarks' SDL 2 peer; git lets the tree-copy test read .gitignore).
# shellcheck disable=SC2034
BUILD_PACKAGES=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev libsdl-gfx1.2-dev libsdl2-dev libsdl2-image-dev doxygen
               xvfb xdotool x11-utils imagemagick valgrind time python3 libxdamage1 libxtst6
               libsdl2-2.0-0 unzip git autoconf automake libtool dpkg-dev libpng-dev)
# What the packages are checked with besides the build packages (tools/pkg/make-deb, lintian).
DEB_PACKAGES=(lintian)
# The bundles' SDL_mixer, built from Debian's source packages (tools/pkg/spritefw-lean-mixer).
MIXER_PACKAGES=(autoconf automake libtool dpkg-dev)
# The bundles and their device test (tools/pkg/make-bundle, tests/bundle/).
BUNDLE_PACKAGES=(unzip qemu-user-static python3 "${MIXER_PACKAGES[@]}")
# Run-time libraries of the SDL 3 leg (on Debian 13, or SPRITEFW_TEST_SDL3=1; tools/testing/sdl-backend).
SDL3_PACKAGES=(libsdl3-0)
# Host tools for the ARM cross builds (tools/pkg/spritefw-sysroot, test-arm.sh): the cross
# compilers of the three targets, and qemu to run their binaries.
ARM_CROSS_COMPILERS=(g++-arm-linux-gnueabi g++-arm-linux-gnueabihf g++-aarch64-linux-gnu)
ARM_HOST_PACKAGES=(qemu-user-static file)
ARMEL_HOST_PACKAGES=(g++-arm-linux-gnueabi "${ARM_HOST_PACKAGES[@]}")
# The libFuzzer builds and their coverage report (tools/measure/fuzz-picture.sh, fuzz-sound.sh).
FUZZ_PACKAGES=(clang llvm)
# The emulated handhelds (tests/emulated/, tools/pkg/device-kernel): whole ARM systems, the
# initramfs's archive and the kernel's module index.
EMU_PACKAGES=(qemu-system-arm cpio kmod unzip python3)
# The web leg (tests/web/web_test.sh, tools/pkg/spritefw-web-kit): Debian's emcc, node and
# Chromium, and dpkg-source for the kit's source packages. npm (Debian's npm, or the one a
# node build carries) installs puppeteer-core outside the tree.
WEB_PACKAGES=(emscripten nodejs chromium dpkg-dev)
