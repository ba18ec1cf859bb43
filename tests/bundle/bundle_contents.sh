#!/usr/bin/env bash
# A bundle zip as spritefw_add_bundle made it: one folder NAME/ with an executable launch.sh and
# game (no RUNPATH into the build tree), data/ as given, lib/, lib/sdl12/ (SDL 1.2 alone) and
# lib/fallback/ (what else SDL 1.2 needs) closed under NEEDED except what the device has (the C
# library's parts, the loader), none of those bundled, and bundle.json naming the architecture,
# the newest GLIBC_ version objdump finds needed, no newer than the floor it names, and both
# ways to SDL 1.2. Where bundle.json says the bundle's SDL_mixer is the lean one, the budget is
# kept: at most 2.5 MB zipped, 5 MB unpacked and 20 libraries, and no MIDI synthesizer comes with
# it. With the lean SDL 1.2 too the whole bundle is counted, and lib/fallback/ holds ALSA's
# library alone; with Debian's SDL 1.2, what the game takes with the device's.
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

# The budget, in bytes (10^6 to the MB) and files: the whole bundle when its SDL 1.2 is the
# lean one; else what the game takes with the device's SDL 1.2, the bundle less lib/sdl12/ and
# lib/fallback/ (Debian's SDL 1.2 with what it links, counted apart). Kept on the handheld
# ports; the host's bundle (amd64, for trying) has its figures printed only.
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], ""))' "$b/bundle.json" "$1"; }
if [ "$(field mixer)" = lean ]; then
  # unzip -v: length, method, compressed size, ..., name; folders end in /.
  read -r zipped zipped_all < <(unzip -v "$zip" | awk -v top="$name/lib/" '
    NF >= 8 && $1 ~ /^[0-9]+$/ && $NF !~ /\/$/ {
      all += $3; if (index($NF, top "sdl12/") != 1 && index($NF, top "fallback/") != 1) n += $3 }
    END { print n + 0, all + 0 }')
  unpacked=$(find "$b" -path "$b/lib/sdl12" -prune -o -path "$b/lib/fallback" -prune -o -type f -printf '%s\n' | awk '{n += $1} END {print n + 0}')
  unpacked_all=$(find "$b" -type f -printf '%s\n' | awk '{n += $1} END {print n + 0}')
  libs=$(find "$b/lib" -maxdepth 1 -type f | wc -l)
  sdl_libs=$(find "$b/lib/sdl12" "$b/lib/fallback" -type f 2>/dev/null | wc -l)
  counted="less SDL 1.2's"
  if [ "$(field sdl)" = lean ]; then
    counted=whole zipped=$zipped_all unpacked=$unpacked_all libs=$((libs + sdl_libs))
    # The handheld's SDL 1.2 links ALSA and nothing else a device may lack.
    fallback=$(ls "$b/lib/fallback" 2>/dev/null | tr '\n' ' ')
    [ "$fallback" = "libasound.so.2 " ] || fail "lib/fallback/ holds '$fallback', not ALSA's library alone"
  fi
  if [ "$arch" != amd64 ]; then
    [ "$zipped" -le 2500000 ] || fail "zipped $zipped bytes ($counted), more than 2.5 MB"
    [ "$unpacked" -le 5000000 ] || fail "unpacked $unpacked bytes ($counted), more than 5 MB"
    [ "$libs" -le 20 ] || fail "$libs libraries ($counted), more than 20"
  fi
  # No MIDI synthesizer, tracker output driver or sound server comes with SDL_mixer, in lib/ or
  # with SDL 1.2 (Debian's SDL 1.2 links PulseAudio itself: only lib/ is checked for it).
  for heavy in libfluidsynth.so.2 libfluidsynth.so.3 libinstpatch-1.0.so.2 libjack.so.0 libopenal.so.1 libSDL2-2.0.so.0; do
    [ ! -f "$b/lib/$heavy" ] && [ ! -f "$b/lib/fallback/$heavy" ] || fail "the lean bundle holds $heavy"
  done
  for heavy in libpulse.so.0 libglib-2.0.so.0; do
    [ ! -f "$b/lib/$heavy" ] || fail "the lean bundle's lib/ holds $heavy"
  done
  echo "budget ($counted): $zipped bytes zipped, $unpacked unpacked, $libs libraries; whole: $zipped_all, $unpacked_all, $(find "$b/lib" -type f | wc -l) (zip $(stat -c %s "$zip"))"
fi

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
