#!/usr/bin/env bash
# The scene's frames on the SDL 1.2 this run is pointed at (LD_LIBRARY_PATH, SDL_DYNAMIC_API)
# are bit-identical to those on the system's own SDL 1.2.
set -euo pipefail
: "${SCENE_FRAMES:?}" "${DATA_DIR:?}"

if [ -z "${LD_LIBRARY_PATH:-}${SDL_DYNAMIC_API:-}" ]; then
  echo "SKIP: running on the system's SDL 1.2, there is no other to compare with"
  exit 77
fi
echo "this run: $(ldd "$SCENE_FRAMES" | grep -E 'libSDL(2|3)?[-.]' | awk '{print $3}' | tr '\n' ' ')"
echo "${SDL_DYNAMIC_API:+SDL_DYNAMIC_API=$SDL_DYNAMIC_API}"

status=0
# Frames, sprites shown, rotation: as the cross build's check.
for run in "400 63 1" "40 5 0"; do
  read -r frames shown rotate <<<"$run"
  args=(--data "$DATA_DIR" --hash --shown "$shown" --rotate "$rotate" "$frames")
  want=$(env -u LD_LIBRARY_PATH -u SDL_DYNAMIC_API "$SCENE_FRAMES" "${args[@]}")
  got=$("$SCENE_FRAMES" "${args[@]}")
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "FAIL: frames/shown/rotate $run: system SDL $want, this one $got"
    status=1
  else
    echo "ok: frames/shown/rotate $run: $got on both"
  fi
done
exit $status
