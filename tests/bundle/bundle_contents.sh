#!/usr/bin/env bash
# A bundle zip as spritefw_add_bundle made it: one folder NAME/ with an executable launch.sh and
# game (no RUNPATH into the build tree), data/ as given, lib/ closed under NEEDED except what
# the device has (the C library's parts, the loader, SDL 1.2), none of those bundled, and
# bundle.json naming the architecture and the newest GLIBC_ version objdump finds needed.
# Where bundle.json says the bundle's SDL_mixer is the lean one, it keeps the budget: at most
# 2.5 MB zipped, 5 MB unpacked and 20 libraries, and no MIDI synthesizer or sound server.
#   bundle_contents.sh ZIP NAME ARCH DATA_DIR [OBJDUMP]
set -euo pipefail
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") name=$2 arch=$3 data=$4 objdump=${5:-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
device='^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|ld-linux.*|libSDL-1\.2\.so\.0)$'

(cd "$work" && unzip -q "$zip")
[ "$(ls "$work")" = "$name" ] || fail "top level: $(ls "$work" | tr '\n' ' ')"
b=$work/$name
for f in launch.sh "$name"; do [ -x "$b/$f" ] || fail "$f is not executable"; done
head -1 "$b/launch.sh" | grep -qx '#!/bin/sh' || fail "launch.sh is not a sh script"
diff -r "$data" "$b/data" >/dev/null || fail "data/ differs from $data"
runpath=$("$objdump" -p "$b/$name" | grep -E '^ *(RUNPATH|RPATH) ' || true)
[ -z "$runpath" ] || fail "the game keeps $runpath"

# Closed: every NEEDED of the game and of each bundled library is bundled or the device's.
needed() { "$objdump" -p "$1" | awk '$1 == "NEEDED" {print $2}'; }
for file in "$b/$name" "$b"/lib/*; do
  for soname in $(needed "$file"); do
    if [[ "$soname" =~ $device ]]; then continue; fi
    [ -f "$b/lib/$soname" ] || fail "$(basename "$file") needs $soname, not in lib/"
  done
done
for file in "$b"/lib/*; do
  [[ "$(basename "$file")" =~ $device ]] && fail "lib/ holds the device's $(basename "$file")"
done
# The framework's own libraries come along (the test program's image and sound loaders).
for soname in libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0; do
  [ -f "$b/lib/$soname" ] || fail "no lib/$soname"
done

# The budget, in bytes (10^6 to the MB) and files.
if python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])).get("mixer") != "lean")' "$b/bundle.json"; then
  zipped=$(stat -c %s "$zip")
  unpacked=$(find "$b" -type f -printf '%s\n' | awk '{n += $1} END {print n + 0}')
  libs=$(find "$b/lib" -type f | wc -l)
  [ "$zipped" -le 2500000 ] || fail "zipped $zipped bytes, more than 2.5 MB"
  [ "$unpacked" -le 5000000 ] || fail "unpacked $unpacked bytes, more than 5 MB"
  [ "$libs" -le 20 ] || fail "$libs libraries, more than 20"
  for heavy in libfluidsynth.so.3 libSDL2-2.0.so.0 libpulse.so.0 libjack.so.0 libglib-2.0.so.0; do
    [ ! -f "$b/lib/$heavy" ] || fail "the lean bundle holds $heavy"
  done
  echo "budget: $zipped bytes zipped, $unpacked unpacked, $libs libraries"
fi

newest=$(for file in "$b/$name" "$b"/lib/*; do "$objdump" -p "$file"; done |
         sed -n 's/.*GLIBC_\([0-9][0-9.]*\)$/\1/p' | sort -V | tail -1)
python3 - "$b/bundle.json" "$name" "$arch" "$newest" <<'PY' || failures=$((failures + 1))
import json, sys
path, name, arch, newest = sys.argv[1:]
info = json.load(open(path))
want = {"name": name, "arch": arch, "glibc": newest}
bad = {k: (info.get(k), v) for k, v in want.items() if info.get(k) != v}
if bad or not info.get("version"):
    print("FAIL: bundle.json", info, "expected", want)
    sys.exit(1)
PY
[ "$failures" = 0 ] && echo "ok: $(basename "$zip"): $(ls "$b/lib" | wc -l) libraries, newest GLIBC_$newest"
exit $(( failures > 0 ))
