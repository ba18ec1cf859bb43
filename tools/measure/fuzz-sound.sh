#!/usr/bin/env bash
# Builds the sound-list fuzz targets with clang's libFuzzer (plus AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time. Not part of the CMake
# build or of ctest.
#
# Usage: tools/measure/fuzz-sound.sh [seconds per target, default 60] [list|init|all, default all]
# Corpora and any crash inputs are kept in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
which=${2:-all}

command -v clang++ >/dev/null 2>&1 || bash tools/apt/install-deps.sh clang

# Absolute, since the init target changes its working directory before reading them.
out="$PWD/build-fuzz"
mkdir -p "$out"
read -r -a sdl <<<"$(pkg-config --cflags --libs sdl SDL_mixer)"
flags=(-std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Iinclude -Isrc)

targets=(list init)
[ "$which" = all ] || targets=("$which")

for target in "${targets[@]}"; do
  binary="$out/fuzz_sound_$target"
  clang++ "${flags[@]}" "fuzz/fuzz_sound_$target.cpp" src/sound/sound.cpp src/report/report.cpp "${sdl[@]}" -o "$binary"

  corpus="$out/corpus-$target"
  artifacts="$out/artifacts-$target"
  mkdir -p "$corpus" "$artifacts"
  # Seeds: the shipped list whole, and each of its lines alone.
  cp data/sounddat.lst "$corpus/seed-list"
  n=0
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line" >"$corpus/seed-line-$n"
    n=$((n + 1))
  done <data/sounddat.lst

  max_len=320
  [ "$target" = init ] && max_len=2048
  echo "== fuzz_sound_$target for ${seconds}s"
  SDL_AUDIODRIVER=dummy SOUND_FUZZ_DATA="$PWD/data" nice -n 10 "$binary" \
    -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -dict="$PWD/fuzz/sound_list.dict" \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" </dev/null
done
