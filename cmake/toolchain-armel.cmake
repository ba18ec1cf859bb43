# Cross build for Debian armel (ARMv5TE soft-float: ARM9 devices, qemu -cpu arm926).
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=<this file> -DSPRITEFW_SYSROOT=<dir>
# The sysroot comes from 'spritefw-sysroot armel <dir>'; the common part is toolchain-common.cmake.
set(SPRITEFW_CROSS_ARCH armel)
set(SPRITEFW_CROSS_TRIPLET arm-linux-gnueabi)
set(SPRITEFW_CROSS_PROCESSOR arm)
set(SPRITEFW_CROSS_QEMU qemu-arm-static)
set(SPRITEFW_CROSS_QEMU_CPU arm926)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
