#!/usr/bin/env bash
# Builds the picture and font-sheet fuzz targets with clang's libFuzzer (plus AddressSanitizer
# and UndefinedBehaviorSanitizer), seeds them from tools/gen/gen-fuzz-seeds.py and runs each
# for a number of executions. Not part of the CMake build or of ctest (ctest replays the seeds
# and fuzz/cases/ with the project's compiler).
#
# Usage: tools/measure/fuzz-picture.sh [executions per target, default 100000] [picture|font|all]
#        tools/measure/fuzz-picture.sh coverage [picture|font|all]
# Corpora and any crash inputs are kept in build-fuzz/. "coverage" replays the corpus, the seeds
# and fuzz/cases/ through a clang source-coverage build and prints llvm-cov's report of src/.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-100000}
which=${2:-all}

. tools/apt/packages.sh
{ command -v clang++ && command -v llvm-cov; } >/dev/null 2>&1 || bash tools/apt/install-deps.sh "${FUZZ_PACKAGES[@]}"

out="$PWD/build-fuzz"
mkdir -p "$out"
read -r -a sdl <<<"$(pkg-config --cflags --libs sdl SDL_image SDL_mixer)"
flags=(-std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined,float-cast-overflow
       -fno-sanitize-recover=all -Iinclude -Isrc)
# The whole framework, as the library is built from it.
sources=(src/{sprite,text,input,sound,frame,game,report}/*.cpp)
python3 tools/gen/gen-fuzz-seeds.py "$out/seeds"

targets=(picture font)
[ "$which" = all ] || targets=("$which")
if [ "$runs" = coverage ]; then
  for target in "${targets[@]}"; do
    binary="$out/coverage_$target"
    clang++ -std=c++17 -O1 -fprofile-instr-generate -fcoverage-mapping -Iinclude -Isrc fuzz/replay_main.cpp \
      "fuzz/fuzz_$target.cpp" "${sources[@]}" "${sdl[@]}" -o "$binary"
    inputs=("$out/seeds/$target")
    [ -d "$out/corpus-$target" ] && inputs+=("$out/corpus-$target")
    [ -d "fuzz/cases/$target" ] && inputs+=("$PWD/fuzz/cases/$target")
    LLVM_PROFILE_FILE="$out/coverage_$target.profraw" "$binary" "${inputs[@]}" 2>/dev/null
    llvm-profdata merge -o "$out/coverage_$target.profdata" "$out/coverage_$target.profraw"
    echo "== fuzz_$target: source coverage of the framework by its corpus, seeds and kept cases"
    llvm-cov report "$binary" -instr-profile="$out/coverage_$target.profdata" "${sources[@]}"
  done
  exit 0
fi
for target in "${targets[@]}"; do
  binary="$out/fuzz_$target"
  clang++ "${flags[@]}" "fuzz/fuzz_$target.cpp" "${sources[@]}" "${sdl[@]}" -o "$binary"
  corpus="$out/corpus-$target"
  artifacts="$out/artifacts-$target"
  mkdir -p "$corpus" "$artifacts"
  kept=()
  [ -d "fuzz/cases/$target" ] && kept=("$PWD/fuzz/cases/$target")
  echo "== fuzz_$target for $runs executions"
  start=$(date +%s)
  # New inputs go to the first folder only; the seeds and kept cases are read. The target's own
  # stderr (libpng's warnings) is closed; libFuzzer's and the sanitizers' reports still show.
  nice -n 10 "$binary" -runs="$runs" -timeout=10 -rss_limit_mb=2560 -max_len=70000 -close_fd_mask=2 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$out/seeds/$target" "${kept[@]}" </dev/null
  echo "== fuzz_$target: $runs executions in $(( $(date +%s) - start )) s"
done
