#!/usr/bin/env bash
# How make-bundle.cmake takes the bundle's SDL_mixer from spritefw-lean-mixer, with stand-in
# tools: a folder printed (its lib/ is searched first: the library bundled is that one, and
# bundle.json says "lean"; its sdl12/ likewise gives lib/sdl12/ with LEAN_SDL on, and is passed
# over with it off), exit 3 (no source packages: Debian's library, "debian"), and any other
# failure (the bundle stops with the tool's line, and no zip is left).
#   lean_mixer_cases.sh MAKE_BUNDLE_CMAKE BINARY DATA_DIR
set -euo pipefail
script=$1 binary=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
system=$(ldd "$binary" | awk '$1 == "libSDL_mixer-1.2.so.0" {print $3}')
[ -n "$system" ] || { echo "FAIL: $binary does not link SDL_mixer"; exit 1; }
system_sdl=$(ldd "$binary" | awk '$1 == "libSDL-1.2.so.0" {print $3}')
[ -n "$system_sdl" ] || { echo "FAIL: $binary does not link SDL 1.2"; exit 1; }
# The stand-in "lean" library: the system's, marked so that the bundled copy can be told apart.
mkdir -p "$work/lean/lib"
cp "$system" "$work/lean/lib/libSDL_mixer-1.2.so.0"
objcopy --add-section .standin="$0" "$work/lean/lib/libSDL_mixer-1.2.so.0"
mkdir -p "$work/lean/sdl12"
cp "$system_sdl" "$work/lean/sdl12/libSDL-1.2.so.0"
objcopy --add-section .standin="$0" "$work/lean/sdl12/libSDL-1.2.so.0"
printf '#!/bin/sh\necho "%s"\n' "$work/lean" > "$work/found.sh"
cp "$work/found.sh" "$work/found-debian-sdl.sh"
printf '#!/bin/sh\necho "stand-in: no source packages" >&2\nexit 3\n' > "$work/none.sh"
printf '#!/bin/sh\necho "stand-in: libmikmod: configure failed" >&2\nexit 1\n' > "$work/broken.sh"
bundle() {
  local name=$1; shift
  cmake "$@" -DBINARY="$binary" -DDATA="$data" -DNAME=game -DARCH=amd64 -DVERSION=1 -DSYSROOT=/ \
    -DTRIPLET="$(gcc -dumpmachine)" -DREADELF=readelf -DSTRIP= -DOUTPUT="$work/$name.zip" -DLEAN_MIXER=1 \
    -DLEAN_MIXER_TOOL="$work/$name.sh" -DCC=cc -P "$script" > "$work/$name.log" 2>&1
}
# bundled_is_standin NAME [PATH]: the zip's copy of PATH (default its SDL_mixer) is a stand-in.
bundled_is_standin() {
  unzip -p "$work/$1.zip" "game/${2:-lib/libSDL_mixer-1.2.so.0}" > "$work/$1.so" && readelf -S "$work/$1.so" | grep '\.standin' >/dev/null
}

bundle found -DLEAN_SDL=1 || fail "found: $(tail -3 "$work/found.log")"
unzip -p "$work/found.zip" game/bundle.json | grep -q '"mixer": "lean"' || fail "found: bundle.json does not say lean"
bundled_is_standin found || fail "found: the bundle holds another SDL_mixer than the tool's"
bundled_is_standin found lib/sdl12/libSDL-1.2.so.0 || fail "found: lib/sdl12/ holds another SDL 1.2 than the tool's"
unzip -p "$work/found.zip" game/bundle.json | grep -q '"sdl": "lean"' || fail "found: bundle.json does not say its SDL 1.2 is lean"

bundle found-debian-sdl -DLEAN_SDL=0 || fail "found-debian-sdl: $(tail -3 "$work/found-debian-sdl.log")"
bundled_is_standin found-debian-sdl || fail "found-debian-sdl: the bundle holds another SDL_mixer than the tool's"
bundled_is_standin found-debian-sdl lib/sdl12/libSDL-1.2.so.0 && fail "found-debian-sdl: the tool's SDL 1.2 was bundled"
unzip -p "$work/found-debian-sdl.zip" game/bundle.json | grep -q '"sdl": "debian"' || fail "found-debian-sdl: bundle.json does not say debian"

bundle none || fail "none: $(tail -3 "$work/none.log")"
unzip -p "$work/none.zip" game/bundle.json | grep -q '"mixer": "debian"' || fail "none: bundle.json does not say debian"
bundled_is_standin none && fail "none: the stand-in was bundled"
unzip -p "$work/none.zip" game/bundle.json | grep -q '"sdl": "debian"' || fail "none: bundle.json does not say its SDL 1.2 is Debian's"
grep -q 'stand-in: no source packages' "$work/none.log" || fail "none: the tool's line is not shown"

if bundle broken; then fail "broken: the bundle was made"; fi
grep -q 'stand-in: libmikmod: configure failed' "$work/broken.log" || fail "broken: the tool's line is not shown"
[ ! -e "$work/broken.zip" ] || fail "broken: a zip was left"
[ "$failures" = 0 ] && echo "ok: the tool's folder (with and without its SDL 1.2), its fallback and its failure each end as they should"
exit $(( failures > 0 ))
