#!/usr/bin/env bash
# Builds (or finds in its cache) the bundle's SDL_mixer for the build's port and runs one of the
# checks against the system's: interface.sh, sdl_interface.sh (its SDL 1.2) or same_sound.sh.
# Skipped (77) when the kit reaches no source packages, as the bundle then keeps Debian's library.
#   run.sh TOOL ARCH SYSROOT CC interface HEADER SYSTEM_LIB READELF NM
#   run.sh TOOL ARCH SYSROOT CC sdl_interface INCLUDE_DIR SYSTEM_LIB READELF NM
#   run.sh TOOL ARCH SYSROOT CC same_sound PLAYER DATA_DIR [EMULATOR...]
set -euo pipefail
tool=$1 arch=$2 sysroot=$3 cc=$4 check=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
status=0
lean=$(CC=$cc bash "$tool" "$arch" "$sysroot") || status=$?
if [ "$status" = 3 ]; then
  echo "skipped: no source packages to build the bundle's SDL_mixer from (see above)"
  exit 77
fi
[ "$status" = 0 ] || { echo "FAIL: spritefw-lean-mixer $arch exited with $status"; exit 1; }
case $check in
  interface) exec bash "$here/interface.sh" "$1" "$lean/lib/libSDL_mixer-1.2.so.0" "$2" "${3:-readelf}" "${4:-nm}" ;;
  sdl_interface)
    [ -f "$lean/sdl12/libSDL-1.2.so.0" ] || { echo "skipped: no source package of SDL 1.2 to build the bundle's from (see above)"; exit 77; }
    exec bash "$here/sdl_interface.sh" "$1" "$lean/sdl12/libSDL-1.2.so.0" "$2" "${3:-readelf}" "${4:-nm}" ;;
  same_sound) exec bash "$here/same_sound.sh" "$1" "$2" "$lean" "${@:3}" ;;
  *) echo "run.sh: unknown check '$check'" >&2; exit 2 ;;
esac
