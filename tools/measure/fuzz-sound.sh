#!/usr/bin/env bash
# Builds the sound fuzz targets with clang's libFuzzer (plus AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time: the sound-list reader (list),
# Sound_Init over a list (init) and a sound file from file to mixer (file). Not part of the
# CMake build or of ctest (ctest replays the file target's seeds and fuzz/cases/sound/).
#
# Usage: tools/measure/fuzz-sound.sh [seconds per target, default 60] [list|init|file|all, default all]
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

targets=(list init file)
[ "$which" = all ] || targets=("$which")

for target in "${targets[@]}"; do
  binary="$out/fuzz_sound_$target"
  clang++ "${flags[@]}" "fuzz/fuzz_sound_$target.cpp" src/sound/*.cpp src/report/*.cpp "${sdl[@]}" -o "$binary"

  corpus="$out/corpus-$target"
  artifacts="$out/artifacts-$target"
  mkdir -p "$corpus" "$artifacts"
  if [ "$target" = file ]; then
    python3 tools/gen/gen-fuzz-seeds.py "$out/seeds"
    kept=()
    [ -d fuzz/cases/sound ] && kept=("$PWD/fuzz/cases/sound")
    echo "== fuzz_sound_file for ${seconds}s"
    # The target's own stderr (the load reports) is closed; libFuzzer's and the sanitizers' stay.
    SDL_AUDIODRIVER=dummy nice -n 10 "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
      -max_len=20000 -close_fd_mask=2 -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$corpus" "$out/seeds/sound" "${kept[@]}" </dev/null
    continue
  fi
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
