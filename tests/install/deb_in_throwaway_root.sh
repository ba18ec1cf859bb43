#!/usr/bin/env bash
# Installs libspritefw2 and libspritefw-dev with apt in a throwaway root and builds and runs
# the example games there from what the packages installed, as a user of them would.
# The throwaway root is a copy-on-write overlay of this machine's own root in a private
# mount namespace: apt and dpkg work on a real Debian with its real package database
# (the SDL -dev packages must be there, as the package depends on them), and every change
# vanishes with the namespace. Needs root.
#   deb_in_throwaway_root.sh LIBSPRITEFW2.deb LIBSPRITEFW-DEV.deb
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: deb_in_throwaway_root.sh LIBSPRITEFW2.deb LIBSPRITEFW-DEV.deb" >&2; exit 2; }
runtime=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dev=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
legs=$here/../../tools/testing/legs.sh
# shellcheck source=tools/testing/legs.sh
. "$legs"
# The same probes as test.sh's package leg, for a run by hand.
if ! reason=$(legs_probe_root && legs_probe_overlay_root); then
  echo "SKIP: the throwaway root: $reason"
  exit 77
fi
top=$(mktemp -d)
trap 'legs_drop_leftover "$top"; rmdir "$top"' EXIT

# Runs inside the throwaway root: install, build both ways, run, remove.
inner='
set -euo pipefail
export HOME=/root DEBIAN_FRONTEND=noninteractive
cd /root
apt-get install -y -qq --no-install-recommends ./runtime.deb ./dev.deb >apt.log 2>&1 || { cat apt.log; exit 1; }
dpkg-query -W -f "\${Package} \${Status} \${Version}\n" libspritefw2 libspritefw-dev
cp -R /usr/share/spritefw/examples game && cd game
cmake -S . -B build >/dev/null && cmake --build build >/dev/null
# The installed CMake package makes the game bundle too.
cmake --build build --target pad_game_bundle >/dev/null
entries=$(unzip -Z1 build/pad_game-*.zip)
for entry in pad_game/launch.sh pad_game/pad_game pad_game/bundle.json pad_game/data/jump.wav; do
  grep -qx "$entry" <<<"$entries" || { echo "FAIL: the bundle has no $entry"; exit 1; }
done
g++ -std=c++17 -Wall -Wextra -o pad_game-pc pad_game.cpp $(pkg-config --cflags --libs spritefw)
libdir=lib/$(gcc -print-multiarch)
for binary in build/pad_game pad_game-pc; do
  # Taken whole first: grep -q stopping early would fail the pipe under pipefail.
  libs=$(ldd "$binary")
  grep -Eq "libspritefw.so.2 => (/usr)?/$libdir/libspritefw.so.2" <<<"$libs" ||
    { echo "FAIL: $binary does not use the packaged library"; echo "$libs"; exit 1; }
  out=$(cd data && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/root/out.raw SDL_DISKAUDIODELAY=46 \
        timeout 60 "../$binary" 20:right 50:-right 100:space 103:-space 300:escape 2>/dev/null | grep "^pad_game:")
  echo "$binary: $out"
  [[ "$out" =~ ^pad_game:\ 301\ frames,\ player\ at\ [0-9]+,120,\ 1\ jumps$ ]] || { echo "FAIL: $binary"; exit 1; }
  python3 /root/check_disk_audio.py /root/out.raw data/jump.wav 0.5
done
apt-get remove -y -qq libspritefw-dev libspritefw2 >apt.log 2>&1 || { cat apt.log; exit 1; }
[ ! -e /usr/include/spritefw ] || { echo "FAIL: headers left after removal"; exit 1; }
[ -z "$(ls /usr/lib/*/libspritefw.so* 2>/dev/null)" ] || { echo "FAIL: the library left after removal"; exit 1; }
echo "ok: installed, built with CMake and pkg-config, ran, removed"
'

status=0
unshare --mount --propagation unchanged --fork bash -euo pipefail -c '
  top=$1 runtime=$2 dev=$3 checker=$4 inner=$5
  . "$6"
  legs_private_dir "$top"
  mount -t tmpfs throwaway "$top"
  mkdir "$top/upper" "$top/work" "$top/root"
  mount -t overlay throwaway -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$top/root"
  for fs in proc dev dev/pts sys; do mount --bind "/$fs" "$top/root/$fs"; done
  cp "$runtime" "$top/root/root/runtime.deb"
  cp "$dev" "$top/root/root/dev.deb"
  cp "$checker" "$top/root/root/check_disk_audio.py"
  chroot "$top/root" /bin/bash -c "$inner"
' throwaway "$top" "$runtime" "$dev" "$here/check_disk_audio.py" "$inner" "$legs" || status=$?

# The machine itself is untouched.
if dpkg-query -W libspritefw-dev >/dev/null 2>&1 || dpkg-query -W libspritefw2 >/dev/null 2>&1 ||
   [ -e /usr/include/spritefw ]; then
  echo "FAIL: the package reached the real root"
  status=1
fi
exit $status
