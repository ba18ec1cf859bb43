#!/usr/bin/env bash
# The web leg: the browser kit (tools/pkg/spritefw-web-kit, cached), the framework, the test
# program and the pad game built for the web with cmake/toolchain-web.cmake; the scene's frame
# hashes, the sound effects' samples and the music's under node against the desktop's; then
# check_page.js in headless Chromium: the canvas against the desktop's saved frames, keys, the
# pad game's sound on the AudioWorklet and the ScriptProcessor paths.
#   web_test.sh [--probe]   (run in the tree; the desktop build is build/, made if missing)
# Exit 77 with one line where emcc, node, Chromium or the npm package are not to be had.
set -euo pipefail
cd "$(dirname "$0")/../.."
skip() { echo "skipped: web: $*"; exit 77; }
need() {
  command -v emcc >/dev/null || { echo "no emcc (Debian: emscripten)"; return 1; }
  command -v node >/dev/null || { echo "no node (Debian: nodejs)"; return 1; }
  chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || { echo "no Chromium (Debian: chromium)"; return 1; }
  npm_cli=$(command -v npm || true)
  [ -n "$npm_cli" ] || [ -f /usr/lib/node_modules/npm/bin/npm-cli.js ] || { echo "no npm"; return 1; }
}
if [ "${1:-}" = --probe ]; then
  need
  exit 0
fi
# What the leg needs, installed where it is missing (emcc, node, Chromium).
if ! need > /dev/null; then
  . tools/apt/packages.sh
  bash tools/apt/install-deps.sh "${WEB_PACKAGES[@]}" || skip "the browser packages cannot be installed here"
fi
reason=$(need) || skip "$reason"
need >/dev/null
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cache=${SPRITEFW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/spritefw-web}
started=$(date +%s)

# The kit: cached by its inputs; a cold build says what it cost.
status=0
kit=$(tools/pkg/spritefw-web-kit) || status=$?
[ $status -ne 3 ] || skip "the browser kit cannot be built here (see above)"
[ $status -eq 0 ] || { echo "FAIL the browser kit did not build"; exit 1; }
export EM_CACHE=$cache/em-cache EM_FROZEN_CACHE=

# puppeteer-core, outside the tree, as the tree's package.json and lock name it.
node_dir=$cache/node
mkdir -p "$node_dir"
if ! cmp -s tests/web/package-lock.json "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$node_dir/"
  if [ -n "$npm_cli" ]; then npm=("$npm_cli"); else npm=(node /usr/lib/node_modules/npm/bin/npm-cli.js); fi
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 "${npm[@]}" ci --no-audit --no-fund) > "$node_dir/npm.log" 2>&1 ||
    skip "npm could not install puppeteer-core ($(tail -1 "$node_dir/npm.log"))"
fi

# The desktop's program and frame tool, the reference.
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target spritetest scene-frames sound_samples music_samples >/dev/null
# pkg-config's answers stay in CMake's cache: another kit is a fresh configure.
if [ "$(cat build-web/.spritefw-web-kit 2>/dev/null)" != "$kit" ]; then
  rm -rf build-web
  mkdir -p build-web && echo "$kit" > build-web/.spritefw-web-kit
fi
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-web.cmake" -DSPRITEFW_WEB_KIT="$kit" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
# What the leg checks, not the whole web tree.
cmake --build build-web -j"$(nproc)" --target spritetest_web pad_game_web scene-frames sound_samples music_samples

echo "web build: $(( $(date +%s) - started )) s"
failures=0
check() { if [ "$2" = "$3" ]; then echo "ok   $1"; else echo "FAIL $1: $2, not $3"; failures=$((failures + 1)); fi; }
# The scene's frame hashes under node, with the desktop's checksums.
hashes() { (cd data && node --no-experimental-fetch ../build-web/scene-frames.js "$@") | tail -1; }
check "400 frames under node" "$(hashes --hash 400)" "$(cd data && ../build/scene-frames --hash 400 | tail -1)"
check "turned sprites under node" "$(hashes --hash --shown 5 --rotate 0 40)" \
  "$(cd data && ../build/scene-frames --hash --shown 5 --rotate 0 40 | tail -1)"

# The sound effects of every format decode to the desktop's samples.
effects=(jump.wav coin.aiff explosion.8svx hit.voc select.ogg)
check "sound effects' samples under node" \
  "$(cd data && node --no-experimental-fetch ../build-web/sound_samples.js "${effects[@]}" | md5sum)" \
  "$(cd data && ../build/tests/sound_samples "${effects[@]}" | md5sum)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Music, streamed by the mixer: its output pulled block by block on both sides, compared
# sample for sample. The tracker modules and WAV/AIFF streams are bit for bit; Ogg Vorbis is
# within 1 in at most 1 sample in 100 (60 in 86,016 here): the desktop's libvorbis is built
# with -ffast-math, whose reordered float sums no other compiler repeats (the same sources
# built without it on the desktop give the web's samples exactly).
music() { # FILE OUT [OPTION...]: the web build's samples of FILE into OUT
  local file=$1 out=$2; shift 2
  (cd data && node --no-experimental-fetch ../build-web/music_samples.js "$out" "$file" 10 "$@" >/dev/null)
}
compare() { node tests/web/compare_samples.js "$@"; }
for file in tune.mod tune.xm tune.s3m title.ogg jump.wav coin.aiff; do
  (cd data && ../build/tests/music_samples "$work/desktop-$file.raw" "$file" 10 >/dev/null) ||
    { echo "FAIL $file: the desktop's mixer did not play it"; failures=$((failures + 1)); continue; }
  music "$file" "$work/web-$file.raw" || { echo "FAIL $file: the web build's mixer did not play it"; failures=$((failures + 1)); continue; }
  tolerance=(0)
  [ "$file" != title.ogg ] || tolerance=(1 0.01)
  if result=$(compare "$work/desktop-$file.raw" "$work/web-$file.raw" "${tolerance[@]}"); then
    echo "ok   music $file under node: $result"
  else
    echo "FAIL music $file under node: $result"; failures=$((failures + 1))
  fi
done
# The comparison sees a fault: a volume one step lower, a block left out.
for fault in "tune.mod --volume 127" "title.ogg --volume 127" "tune.xm --skip-block 20" "title.ogg --skip-block 20"; do
  read -r file option value <<<"$fault"
  [ -f "$work/desktop-$file.raw" ] || continue
  tolerance=(0)
  [ "$file" != title.ogg ] || tolerance=(1 0.01)
  if ! music "$file" "$work/fault.raw" "$option" "$value"; then
    echo "FAIL music $file $option $value: the web build's mixer did not play it"; failures=$((failures + 1))
  elif result=$(compare "$work/desktop-$file.raw" "$work/fault.raw" "${tolerance[@]}"); then
    echo "FAIL music $file played with $option $value passes as the desktop's: $result"; failures=$((failures + 1))
  else
    echo "ok   music $file played with $option $value is told apart: $result"
  fi
done

# The desktop's frames, saved by the program itself in fixed steps.
frames=()
for frame in 1 40 120; do
  (cd data && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPRITEFW_FIXED_STEP=1 SPRITEFW_QUIT_AFTER=$frame \
     SPRITEFW_SAVE_FRAME="$frame:$work/desktop-$frame.bmp" ../build/spritetest >/dev/null)
  frames+=("$frame:$work/desktop-$frame.bmp")
done
echo "node checks: $(( $(date +%s) - started )) s"
NODE_PATH=$node_dir/node_modules node tests/web/check_page.js "$chromium" build-web/spritetest-web build-web/pad_game-web \
  "${frames[@]}" || failures=$((failures + 1))
echo "web leg: $(( $(date +%s) - started )) s"
[ $failures -eq 0 ]
