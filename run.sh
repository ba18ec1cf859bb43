#!/usr/bin/env bash
# Builds the program (Release) and starts it with data/ as its working directory.
#   ./run.sh [--scale N]   N from 1 to 8: an N times larger window where the SDL 1.2 can scale
set -euo pipefail
cd "$(dirname "$0")"
while [ $# -gt 0 ]; do
  case "$1" in
    # The program checks the value itself and says in one line when it cannot use it.
    --scale) [ $# -ge 2 ] || { echo "run.sh: --scale needs a number, e.g. --scale 3" >&2; exit 2; }
             export SPRITEFW_SCALE=$2; shift 2 ;;
    *) echo "usage: ./run.sh [--scale N]" >&2; exit 2 ;;
  esac
done
. tools/apt/packages.sh
bash tools/apt/install-deps.sh "${BUILD_PACKAGES[@]}"

# SDL 1.2 with no display quietly falls back to a text-mode driver; refuse instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); run it on a desktop, or set SDL_VIDEODRIVER=dummy to run headless." >&2
  exit 1
fi

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSPRITEFW_TESTS=OFF -DSPRITEFW_BENCH=OFF >/dev/null
cmake --build build-release --target spritetest -j "$(nproc)"
cd data
exec ../build-release/spritetest
