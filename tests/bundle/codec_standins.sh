#!/usr/bin/env bash
# A bundle whose bundle.json says its SDL_image codecs are the lean ones: its libtiff and libwebp
# are the stand-ins (nothing they link, nothing of what libtiff compresses with in lib/),
# and through the bundle's libraries SDL_image still loads PNG and BMP pictures at their sizes,
# refuses a TIFF and a WebP without a crash, while the system's own libraries load that TIFF
# (so the refusal is the stand-in's, not a broken fixture's). Skipped (77) otherwise.
#   codec_standins.sh ZIP NAME PROBE DATA_DIR OBJDUMP [EMULATOR...]
set -euo pipefail
zip=$1 name=$2 probe=$3 data=$4 objdump=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$work" && unzip -q "$zip")
b=$work/$name
kind=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("image", ""))' "$b/bundle.json")
[ "$kind" = lean ] || { echo "skipped: the bundle's SDL_image codecs are Debian's (\"image\": \"$kind\")"; exit 77; }

for stem in libtiff libwebp; do
  found=$(find "$b/lib" -maxdepth 1 -name "$stem.so.*")
  [ -n "$found" ] || { fail "no $stem in lib/"; continue; }
  needs=$("$objdump" -p "$found" | awk '$1 == "NEEDED"' | wc -l)
  [ "$needs" = 0 ] || fail "$(basename "$found") needs $needs libraries: not the stand-in"
done
# (lib/fallback/ may hold some of them for Debian's SDL 1.2.)
for heavy in libzstd libjbig liblzma libLerc libdeflate libsharpyuv; do
  [ -z "$(find "$b/lib" -maxdepth 1 -name "$heavy.so*")" ] || fail "the bundle's lib/ still holds $heavy"
done

# An uncompressed 4 x 3 RGB TIFF, and a WebP whose header is right and data is not.
python3 - "$work/pic.tif" "$work/pic.webp" <<'PY'
import struct, sys
width, height = 4, 3
pixels = bytes((x * 60, y * 80, 200) [c] for y in range(height) for x in range(width) for c in range(3))
entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 2),
           (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
ifd = 8
bits = ifd + 2 + 12 * len(entries) + 4
strip = bits + 6
out = bytearray(b"II" + struct.pack("<HI", 42, ifd) + struct.pack("<H", len(entries)))
for tag, kind, count, value in entries:
    value = {258: bits, 273: strip}.get(tag, value)
    packed = struct.pack("<HI", value, 0)[:4] if kind == 3 and count == 1 else struct.pack("<I", value)
    out += struct.pack("<HHI", tag, kind, count) + packed
out += struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8) + pixels
open(sys.argv[1], "wb").write(out)
body = b"WEBPVP8 " + struct.pack("<I", 16) + bytes(range(16))
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY

side() { python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(32)
if data[:8] == b"\x89PNG\r\n\x1a\n":
    print("%dx%d" % struct.unpack(">II", data[16:24]))
else:
    w, h = struct.unpack("<ii", data[18:26])
    print("%dx%d" % (w, abs(h)))
PY
}
png=$data/check.png bmp=$data/ascii.bmp
out=$(LD_LIBRARY_PATH="$b/lib:$b/lib/sdl12:$b/lib/fallback" "$@" "$probe" "$png" "$bmp" "$work/pic.tif" "$work/pic.webp" 2>&1) ||
  fail "the probe failed through the bundle's libraries: $out"
for want in "$png: $(side "$png")" "$bmp: $(side "$bmp")" "$work/pic.tif: refused" "$work/pic.webp: refused"; do
  grep -qxF "$want" <<<"$out" || fail "through the bundle's libraries: no '$want' in: $out"
done
system=$("$@" "$probe" "$work/pic.tif" 2>&1) || fail "the probe failed on the system's libraries: $system"
[ "$system" = "$work/pic.tif: 4x3" ] || fail "the system's libtiff does not load the fixture: $system"

[ "$failures" = 0 ] && echo "ok: $(basename "$zip"): PNG and BMP load, TIFF and WebP refused by the stand-ins (the system's libtiff loads the TIFF)"
exit $(( failures > 0 ))
