# Cross build for Debian arm64 (AArch64: Cortex-A53 devices, qemu -cpu cortex-a53).
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=<this file> -DSPRITEFW_SYSROOT=<dir>
# The sysroot comes from 'spritefw-sysroot arm64 <dir>'; the common part is toolchain-common.cmake.
set(SPRITEFW_CROSS_ARCH arm64)
set(SPRITEFW_CROSS_TRIPLET aarch64-linux-gnu)
set(SPRITEFW_CROSS_PROCESSOR aarch64)
set(SPRITEFW_CROSS_QEMU qemu-aarch64-static)
set(SPRITEFW_CROSS_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
