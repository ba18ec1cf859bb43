#!/usr/bin/env bash
# The bundle's SDL_mixer has the interface of the system's: it exports every function SDL_mixer.h
# declares (DECLSPEC ... SDLCALL NAME), all 73 of SDL_mixer 1.2, as the system's library does,
# and no Mix_ name the system's does not (Debian's also exports the decoders' own entry points,
# FLAC and FluidSynth ones among them, which the header does not declare); the same SONAME.
#   interface.sh HEADER LEAN_LIB SYSTEM_LIB [READELF] [NM]
set -euo pipefail
header=$1 lean=$2 system=$3 readelf=${4:-readelf} nm=${5:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Declarations may span lines: joined first, comments dropped.
python3 - "$header" > "$work/header" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
names = re.findall(r"extern\s+DECLSPEC\b[^;]*?\bSDLCALL\s+(\w+)\s*\(", text)
print("\n".join(sorted(set(names))))
PY
exported() { "$nm" -D --defined-only "$1" | awk '$2 ~ /^[TW]$/ && $3 ~ /^Mix_/ {print $3}' | sort -u; }
exported "$lean" > "$work/lean"
exported "$system" > "$work/system"
count=$(wc -l < "$work/header")
[ "$count" = 73 ] || fail "$header declares $count functions, not SDL_mixer 1.2's 73"
missing=$(comm -23 "$work/header" "$work/lean" | tr '\n' ' ')
[ -z "$missing" ] || fail "the bundle's library lacks $missing"
missing=$(comm -23 "$work/header" "$work/system" | tr '\n' ' ')
[ -z "$missing" ] || fail "the system's library lacks $missing"
extra=$(comm -13 "$work/system" "$work/lean" | tr '\n' ' ')
[ -z "$extra" ] || fail "the bundle's library exports what the system's does not: $extra"
soname() { "$readelf" -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
[ "$(soname "$lean")" = "$(soname "$system")" ] || fail "SONAME $(soname "$lean"), the system's $(soname "$system")"
[ "$failures" = 0 ] && echo "ok: all $count functions of SDL_mixer.h, as the system's library; $(wc -l < "$work/lean") Mix_ names of its $(wc -l < "$work/system"); SONAME $(soname "$lean")"
exit $(( failures > 0 ))
