#!/usr/bin/env bash
# The framework as an ARM game sees it: installs the cross build into a temporary prefix,
# cross-builds the examples against it with the CMake package and the installed toolchain
# file, runs pad_game under the emulator with scripted keys, and checks with SDL's disk
# audio driver that the effect's samples reach the output after the button press.
#   installed_example.sh SOURCE_DIR BUILD_DIR SYSROOT DATA_DIR ARCH EMULATOR...
set -euo pipefail
source_dir=$1 build_dir=$2 sysroot=$3 data_dir=$4 arch=$5
shift 5
emulator=("$@")
checker=$source_dir/tests/install/check_disk_audio.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
config=$(find "$work/prefix" -name spritefwConfig.cmake -printf '%h\n')
toolchain=$work/prefix/share/spritefw/cmake/toolchain-$arch.cmake
[ -f "$toolchain" ] || { echo "FAIL: no toolchain file installed for $arch"; exit 1; }
# The toolchain looks for packages in the sysroot only; the install is named directly.
env -u CC -u CXX cmake -S "$source_dir/examples" -B "$work/example" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSPRITEFW_SYSROOT="$sysroot" -Dspritefw_DIR="$config" >/dev/null
cmake --build "$work/example" >/dev/null
case $arch in arm64) machine=aarch64 ;; *) machine=ARM ;; esac
for game in pad_game minimal; do
  kind=$(file -b "$work/example/$game")
  [[ "$kind" == *"$machine"* ]] || { echo "FAIL: $game is not an $arch binary: $kind"; exit 1; }
done

mkdir "$work/run"
cp -R "$data_dir"/. "$work/run"/
out=$(cd "$work/run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
      SDL_DISKAUDIODELAY=46 timeout 120 "${emulator[@]}" "$work/example/pad_game" \
      20:right 50:-right 100:space 103:-space 300:escape 2>/dev/null | grep '^pad_game:')
echo "$arch: $out"
if [[ ! "$out" =~ ^pad_game:\ 301\ frames,\ player\ at\ ([0-9]+),120,\ 1\ jumps$ ]] || [ "${BASH_REMATCH[1]}" -le 20 ]; then
  echo "FAIL: expected 301 frames, the player moved right from 20,120 and 1 jump"
  exit 1
fi
python3 "$checker" "$work/out.raw" "$data_dir/jump.wav" 0.5
