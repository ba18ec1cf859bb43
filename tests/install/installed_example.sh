#!/usr/bin/env bash
# The framework as another game sees it: installs BUILD_DIR into a temporary prefix and
# moves that (the CMake package and spritefw.pc must not depend on where they were put),
# builds examples/pad_game against it with the CMake package (shared and static library)
# and with pkg-config, runs each build headless with scripted keys, and checks with SDL's
# disk audio driver that the effect's samples reach the output after the button press.
#   installed_example.sh SOURCE_DIR BUILD_DIR DATA_DIR
set -euo pipefail
source_dir=$1 build_dir=$2 data_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build_dir" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
lib=$(find "$prefix" -name libspritefw.so.2 -printf '%h\n')
[ -n "$lib" ] || { echo "FAIL: no libspritefw.so.2 installed"; exit 1; }
# The test-only records stay out of the installed headers.
for file in include/spritefw/spritefw.h include/spritefw/sprite_base.h include/spritefw/frame_loop.h; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
if grep -rlE 'Text_State|Input_State|Sound_State' "$prefix/include"; then
  fail "test-only hooks in the installed headers"
fi
# Nor does the framework's plumbing: a game sees only what it calls.
if grep -rnwE 'Text_(Init|Quit|Flush|FormatInt|FormatHex)|ImageBank_[A-Za-z]+|Sprite_(Create|Destroy)|SinTable|CosTable|FrameLoop_(WaitTime|NextSkip|Elapsed)|Input_On[A-Za-z]+' \
     "$prefix/include"; then
  fail "plumbing declared in the installed headers"
fi
[ -f "$lib/libspritefw.a" ] || fail "no static library"
soname=$(readelf -d "$lib/libspritefw.so.2" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libspritefw.so.2 ] || fail "SONAME is '$soname'"

# The text overlay's font, where text.h says; a bundle whose data has none gets it from the
# moved prefix (the CMake package finds it relative to itself).
font=$prefix/share/spritefw/ascii.bmp
cmp -s "$font" "$data_dir/ascii.bmp" || fail "share/spritefw/ascii.bmp is not installed as the framework's font"
grep -q 'share/spritefw/ascii.bmp' "$prefix/include/spritefw/text.h" || fail "text.h does not say where the font is installed"
mkdir -p "$work/fontless/assets"
echo 'int main() { return 0; }' > "$work/fontless/game.cpp"
echo 'level 1' > "$work/fontless/assets/level.txt"
cat > "$work/fontless/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(fontless CXX)
find_package(spritefw 2.0 REQUIRED)
add_executable(fontless game.cpp)
spritefw_add_bundle(fontless DATA assets)
CMAKE
configured=$(cmake -S "$work/fontless" -B "$work/fontless-build" -DCMAKE_PREFIX_PATH="$prefix" 2>&1) ||
  { echo "$configured"; fail "a game without a font does not configure"; }
grep -qF "has no ascii.bmp; the bundle gets the framework's font $font" <<<"$configured" ||
  fail "configure did not say the bundle gets $font: $configured"
if cmake --build "$work/fontless-build" --target fontless_bundle >/dev/null; then
  unzip -p "$work/fontless-build"/fontless-*.zip fontless/data/ascii.bmp > "$work/fontless.bmp" || true
  cmp -s "$work/fontless.bmp" "$font" || fail "the fontless game's bundle has no data/ascii.bmp from the prefix"
else
  fail "the fontless game's bundle target"
fi

# The cross kit's commands, executable, with their manual pages and what they read.
for file in bin/spritefw-sysroot bin/spritefw-try-bundle lib/spritefw/make-device-root; do
  [ -f "$prefix/$file" ] && [ "$(stat -c %a "$prefix/$file")" = 755 ] || fail "$file is not installed with mode 755"
done
for file in share/man/man1/spritefw-sysroot.1.gz share/man/man1/spritefw-try-bundle.1.gz \
            share/spritefw/host-apt-sources.sh share/spritefw/port-apt.sh; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
help=$("$prefix/bin/spritefw-try-bundle" --help) || fail "spritefw-try-bundle --help: status $?"
[[ "$help" == "usage: spritefw-try-bundle "* ]] || fail "spritefw-try-bundle --help: $help"
# The installed device root maker finds its apt plumbing: bad input is told as its own.
out=$("$prefix/lib/spritefw/make-device-root" sparc "$work/device" 2>&1) && fail "make-device-root took sparc"
[[ "$out" == "make-device-root: unknown architecture 'sparc'" ]] || fail "installed make-device-root: $out"

# One build: CMake package, shared library; one with the static library; one with pkg-config.
cmake -S "$source_dir/examples" -B "$work/cmake-shared" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-shared" >/dev/null
cmake -S "$source_dir/examples" -B "$work/cmake-static" -DCMAKE_PREFIX_PATH="$prefix" -DPAD_GAME_STATIC=ON >/dev/null
cmake --build "$work/cmake-static" >/dev/null
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -o "$work/pad_game-pc" "$source_dir/examples/pad_game.cpp" \
  $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs spritefw)

uses_lib() { LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ldd "$1" | grep -c "$lib/libspritefw.so.2" || true; }
[ "$(uses_lib "$work/cmake-shared/pad_game")" = 1 ] || fail "the CMake build does not use the installed shared library"
[ "$(uses_lib "$work/cmake-static/pad_game")" = 0 ] || fail "the static build needs the shared library"
[ "$(uses_lib "$work/pad_game-pc")" = 1 ] || fail "the pkg-config build does not use the installed shared library"

# Right held for 30 frames, the first button pressed at frame 100, Escape at frame 300.
script=(20:right 50:-right 100:space 103:-space 300:escape)
run() {
  local name=$1 binary=$2
  shift 2
  mkdir -p "$work/run-$name"
  cp -R "$data_dir"/. "$work/run-$name"/
  # A write delay of one buffer (46 ms) keeps the disk driver near real time.
  (cd "$work/run-$name" && LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
     SDL_DISKAUDIOFILE="$work/$name.raw" SDL_DISKAUDIODELAY=46 timeout 60 "$binary" "$@" \
     >"$work/$name.out" 2>"$work/$name.err") || fail "$name: exit status $?"
}
check_run() {
  local name=$1 frames=$2 jumps=$3 line
  line=$(grep '^pad_game:' "$work/$name.out" || true)
  if [[ ! "$line" =~ ^pad_game:\ $frames\ frames,\ player\ at\ ([0-9]+),120,\ $jumps\ jumps$ ]] ||
     [ "${BASH_REMATCH[1]}" -le 20 ]; then
    fail "$name: '$line', expected $frames frames, the player moved right from 20,120, $jumps jumps"
  fi
  echo "$name: $line"
}
for build in cmake-shared:"$work/cmake-shared/pad_game" cmake-static:"$work/cmake-static/pad_game" \
             pkg-config:"$work/pad_game-pc"; do
  name=${build%%:*}
  run "$name" "${build#*:}" "${script[@]}"
  check_run "$name" 301 1
  python3 "$here/check_disk_audio.py" "$work/$name.raw" "$data_dir/jump.wav" 0.5 || fail "$name: audio"
done
# Without the press nothing may sound, and the window's close ends the game as Escape does.
run no-press "$work/cmake-shared/pad_game" 20:right 50:-right 150:quit
check_run no-press 151 0
python3 "$here/check_disk_audio.py" "$work/no-press.raw" silent || fail "no-press: audio"

# The minimal game, on the short path: its third frame saved through SPRITEFW_SAVE_FRAME
# shows the picture at the top left; SIGTERM ends it as a window's close does.
mkdir -p "$work/run-minimal"
cp -R "$data_dir"/. "$work/run-minimal"/
(cd "$work/run-minimal" && LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" SDL_VIDEODRIVER=dummy \
   SDL_AUDIODRIVER=dummy SPRITEFW_SAVE_FRAME=3:frame3.bmp exec "$work/cmake-shared/minimal") &
minimal=$!
for _ in $(seq 1 100); do [ -s "$work/run-minimal/frame3.bmp" ] && break; sleep 0.05; done
kill -TERM "$minimal" 2>/dev/null
wait "$minimal" || fail "minimal: exit status $?"
python3 - "$work/run-minimal/frame3.bmp" <<'PY' || fail "minimal: frame 3"
import struct, sys
bmp = open(sys.argv[1], 'rb').read()
offset, = struct.unpack_from('<I', bmp, 10)
w, h, _, bits = struct.unpack_from('<iiHH', bmp, 18)
assert (w, abs(h)) == (320, 240) and bits in (16, 24, 32), (w, h, bits)
size = bits // 8
row = (w * size + 3) & ~3
def pixel(x, y):
    y = h - 1 - y if h > 0 else y
    at = offset + y * row + x * size
    return bmp[at:at + size] != bytes(size)
lit = sum(pixel(x, y) != 0 for y in range(128) for x in range(128))
dark = sum(pixel(x, y) != 0 for y in range(130, 240) for x in range(130, 320))
assert lit == 128 * 128 and dark == 0, (lit, dark)
print("minimal: frame 3 shows the picture at 0,0 and nothing elsewhere")
PY

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "ok: the installed framework builds and runs the example three ways"
