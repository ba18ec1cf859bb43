#!/usr/bin/env bash
# Renders the same scene frames with the target build (under its emulator) and with a
# host build of the same sources, and requires bit-identical pixels.
#   frame_checksum_matches_host.sh SOURCE_DIR DATA_DIR HOST_BUILD_DIR TARGET_COMMAND...
# TARGET_COMMAND runs the target's scene-frames; the host's is built in HOST_BUILD_DIR
# unless HOST_SCENE_FRAMES names one.
set -euo pipefail
source_dir=$1 data_dir=$2 host_build=$3
shift 3
target=("$@")

for file in check.png ascii.bmp; do
  if [ ! -f "$data_dir/$file" ]; then
    echo "SKIP: $data_dir/$file is missing"
    exit 77
  fi
done

host=${HOST_SCENE_FRAMES:-}
if [ -z "$host" ]; then
  # The cross build's configure-time settings must not leak into the host build.
  env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u LDFLAGS -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_SYSROOT_DIR \
      -u PKG_CONFIG_PATH cmake -S "$source_dir" -B "$host_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSPRITEFW_TESTS=OFF -DSPRITEFW_BENCH=OFF >/dev/null
  cmake --build "$host_build" --target scene-frames -j 2 >/dev/null
  host=$host_build/scene-frames
fi

status=0
# Frames, sprites shown, rotation: a full turn and more of the rotating sprite among
# 63 others, then a few plain sprites.
for run in "400 63 1" "40 5 0"; do
  read -r frames shown rotate <<<"$run"
  args=(--data "$data_dir" --hash --shown "$shown" --rotate "$rotate" "$frames")
  want=$("$host" "${args[@]}")
  got=$("${target[@]}" "${args[@]}")
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "FAIL: frames/shown/rotate $run: host $want, target $got"
    status=1
  else
    echo "ok: frames/shown/rotate $run: $got on both"
  fi
done
exit $status
