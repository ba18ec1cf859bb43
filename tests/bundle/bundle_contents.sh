#!/usr/bin/env bash
# A bundle zip as spritefw_add_bundle made it: one folder NAME/ with an executable launch.sh and
# game (no RUNPATH into the build tree), data/ as given, lib/, lib/sdl12/ (SDL 1.2 alone) and
# lib/fallback/ (what else SDL 1.2 needs) closed under NEEDED except what the device has (the C library's parts, the
# loader), none of those bundled, and bundle.json naming the architecture, the newest GLIBC_
# version objdump finds needed, no newer than the floor it names, and both ways to SDL 1.2.
#   bundle_contents.sh ZIP NAME ARCH DATA_DIR [OBJDUMP]
set -euo pipefail
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") name=$2 arch=$3 data=$4 objdump=${5:-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
device='^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|ld-linux.*)$'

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
elves=("$b/$name")
for file in "$b"/lib/* "$b"/lib/sdl12/* "$b"/lib/fallback/*; do [ -f "$file" ] && elves+=("$file"); done
for file in "${elves[@]}"; do
  for soname in $(needed "$file"); do
    if [[ "$soname" =~ $device ]]; then continue; fi
    [ -f "$b/lib/$soname" ] || [ -f "$b/lib/sdl12/$soname" ] || [ -f "$b/lib/fallback/$soname" ] || fail "$(basename "$file") needs $soname, not in lib/"
  done
  [[ "$(basename "$file")" =~ $device ]] && fail "the bundle holds the device's $(basename "$file")"
done
[ -f "$b/lib/sdl12/libSDL-1.2.so.0" ] || fail "no lib/sdl12/libSDL-1.2.so.0"
[ -e "$b/lib/libSDL-1.2.so.0" ] && fail "SDL 1.2 is in lib/, where it would hide the device's"
# lib/sdl12/ holds SDL 1.2 alone: anything beside it would be taken with the device's SDL too.
[ "$(ls "$b/lib/sdl12")" = libSDL-1.2.so.0 ] || fail "lib/sdl12/ holds more than SDL 1.2: $(ls "$b/lib/sdl12" | tr '\n' ' ')"
# The framework's own libraries come along (the test program's image and sound loaders).
for soname in libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0; do
  [ -f "$b/lib/$soname" ] || fail "no lib/$soname"
done

newest=$(for file in "${elves[@]}"; do "$objdump" -p "$file"; done |
         sed -n 's/.*GLIBC_\([0-9][0-9.]*\)$/\1/p' | sort -V | tail -1)
python3 - "$b/bundle.json" "$name" "$arch" "$newest" <<'PY' || failures=$((failures + 1))
import json, sys
path, name, arch, newest = sys.argv[1:]
info = json.load(open(path))
want = {"name": name, "arch": arch, "glibc": newest, "sdl12": ["device", "bundled"]}
bad = {k: (info.get(k), v) for k, v in want.items() if info.get(k) != v}
version = lambda v: tuple(int(x) for x in v.split("."))
floor = info.get("glibc_floor") or "0"
if version(newest) > version(floor):
    bad["glibc_floor"] = (floor, "at least " + newest)
if bad or not info.get("version"):
    print("FAIL: bundle.json", info, "expected", want)
    sys.exit(1)
PY
[ "$failures" = 0 ] && echo "ok: $(basename "$zip"): $(ls "$b/lib" | wc -l) libraries, newest GLIBC_$newest"
exit $(( failures > 0 ))
