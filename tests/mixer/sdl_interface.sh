#!/usr/bin/env bash
# The bundle's SDL 1.2 has the interface of the system's: every function SDL.h's headers declare
# (DECLSPEC ... SDLCALL NAME) that the system's library exports, the bundle's exports too, with
# the same SONAME; and it needs nothing a handheld may lack but ALSA's library (no X11, sound
# server or terminal graphics library).
#   sdl_interface.sh INCLUDE_DIR LEAN_LIB SYSTEM_LIB [READELF] [NM]
set -euo pipefail
include=$1 lean=$2 system=$3 readelf=${4:-readelf} nm=${5:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The headers SDL.h includes, followed from it; declarations may span lines.
python3 - "$include" > "$work/header" <<'PY'
import os, re, sys
folder = sys.argv[1]
seen, queue, names = set(), ["SDL.h"], set()
while queue:
    name = queue.pop()
    path = os.path.join(folder, name)
    if name in seen or not os.path.isfile(path):
        continue
    seen.add(name)
    text = re.sub(r"/\*.*?\*/", " ", open(path, errors="replace").read(), flags=re.S)
    queue += re.findall(r'#\s*include\s+"([^"]+)"', text)
    names.update(re.findall(r"extern\s+DECLSPEC\b[^;]*?\bSDLCALL\s+(\w+)\s*\(", text))
print("\n".join(sorted(names)))
PY
exported() { "$nm" -D --defined-only "$1" | awk '$2 ~ /^[TW]$/ {print $3}' | sort -u; }
exported "$lean" > "$work/lean"
exported "$system" > "$work/system"
comm -12 "$work/header" "$work/system" > "$work/public"
count=$(wc -l < "$work/public")
# SDL 1.2's headers declare some 200 functions; far fewer means the headers were not read.
[ "$count" -ge 150 ] || fail "only $count functions of $include/SDL.h are exported by $system"
missing=$(comm -23 "$work/public" "$work/lean" | tr '\n' ' ')
[ -z "$missing" ] || fail "the bundle's SDL 1.2 lacks $missing"
soname() { "$readelf" -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
[ "$(soname "$lean")" = "$(soname "$system")" ] || fail "SONAME $(soname "$lean"), the system's $(soname "$system")"
needed=$("$readelf" -d "$lean" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
         grep -Ev '^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|ld-linux.*|ld64\.so\..*)$' | tr '\n' ' ')
[ "$needed" = "libasound.so.2 " ] || fail "the bundle's SDL 1.2 needs '$needed', not ALSA's library alone"
[ "$failures" = 0 ] && echo "ok: all $count public functions of SDL.h the system's library exports; SONAME $(soname "$lean"); needs $needed"
exit $(( failures > 0 ))
