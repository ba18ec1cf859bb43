# Cross build for Debian armhf (ARMv7-A hard-float: Cortex-A7/A9 devices, qemu -cpu cortex-a7).
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=<this file> -DSPRITEFW_SYSROOT=<dir>
# The sysroot comes from 'spritefw-sysroot armhf <dir>'; the common part is toolchain-common.cmake.
set(SPRITEFW_CROSS_ARCH armhf)
set(SPRITEFW_CROSS_TRIPLET arm-linux-gnueabihf)
set(SPRITEFW_CROSS_PROCESSOR arm)
set(SPRITEFW_CROSS_QEMU qemu-arm-static)
set(SPRITEFW_CROSS_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
