#!/usr/bin/env bash
# spritefw-lean-mixer on source states that cannot give it a library, each from a fake host apt
# configuration (APT_CONFIG) and a local repository of stand-in source packages (no network):
#   unreachable   the host's source answers nothing: exit 3 (Debian's library is kept), one line
#   missing file  the lists name libmikmod but its files are gone: exit 1, one line naming the
#                 package and the fetch
#   broken build  libmikmod's configure fails: exit 1, one line naming the package and the step
# In every case no build folder is left in the cache, complete or not, and standard output
# (which callers take as the result's folder) stays empty.
#   bad_sources_cases.sh TOOL
set -uo pipefail
tool=$(cd "$(dirname "${1:?usage: bad_sources_cases.sh TOOL}")" && pwd)/$(basename "$1")
for need in apt-get apt-config dpkg-source dpkg-scansources gcc autoreconf; do
  command -v "$need" >/dev/null || { echo "no $need here; skipped"; exit 77; }
done
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || { echo "no release name in /etc/os-release; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt's own user must be able to read the repository.
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Stand-in source packages of the three names, 3.0 (native); libmikmod's configure fails.
srcpkg() {
  local name=$1 version=$2 configure=$3 dir=$work/pkgs/$1-$2
  mkdir -p "$dir/debian/source"
  echo '3.0 (native)' > "$dir/debian/source/format"
  printf 'Source: %s\nMaintainer: Nobody <nobody@example.org>\nStandards-Version: 4.6.2\n\nPackage: %s\nArchitecture: any\nDescription: stand-in\n stand-in\n' \
    "$name" "$name" > "$dir/debian/control"
  printf '%s (%s) unstable; urgency=low\n\n  * Stand-in.\n\n -- Nobody <nobody@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    "$name" "$version" > "$dir/debian/changelog"
  printf '#!/bin/sh\n%s\n' "$configure" > "$dir/configure"
  chmod +x "$dir/configure"
  (cd "$work/pkgs" && dpkg-source -q -b "$name-$version") >/dev/null 2>&1 || { echo "dpkg-source cannot build a package here; skipped"; exit 77; }
  rm -rf "$dir"
}
mkdir -p "$work/pkgs"
srcpkg libmikmod 1.0 'echo "checking for the stand-in compiler... none"; exit 1'
srcpkg sdl-mixer1.2 1.0 'exit 1'
srcpkg libsdl1.2 1.0 'exit 1'

# repo NAME: a repository of the host's suite whose Sources index lists the packages.
repo() {
  local r=$work/$1 sources
  mkdir -p "$r/pool" "$r/dists/$suite/main/source"
  cp "$work"/pkgs/* "$r/pool/"
  sources=$r/dists/$suite/main/source/Sources
  (cd "$r" && dpkg-scansources pool /dev/null 2>/dev/null) > "$sources"
  {
    printf 'Suite: %s\nCodename: %s\nComponents: main\nArchitectures: source\nDate: %s\nSHA256:\n' \
      "$suite" "$suite" "$(LC_ALL=C date -u -R)"
    printf ' %s %s main/source/Sources\n' "$(sha256sum < "$sources" | cut -d' ' -f1)" "$(stat -c %s "$sources")"
  } > "$r/dists/$suite/Release"
  chmod -R a+rX "$r"
}
repo good
repo gone && rm -f "$work"/gone/pool/libmikmod_*

# host_conf NAME URI: a fake host configuration with one source, trusted without a key.
host_conf() {
  local etc=$work/$1/etc
  mkdir -p "$etc/apt.conf.d" "$etc/sources.list.d"
  : > "$etc/sources.list"
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nTrusted: yes\n' "$2" "$suite" > "$etc/sources.list.d/host.sources"
  cat > "$work/$1/host.conf" <<CONF
Dir::Etc "$etc/";
Dir::Etc::Parts "$etc/apt.conf.d";
Dir::Etc::Main "/dev/null";
Dir::Etc::SourceList "$etc/sources.list";
Dir::Etc::SourceParts "$etc/sources.list.d";
CONF
  echo "$work/$1/host.conf"
}

# name | host source URI | expected exit | the one line expected on standard error
cases=(
  "unreachable|file://$work/nowhere|3|spritefw-lean-mixer: no source package lists for $suite"
  "missing file|file://$work/gone|1|spritefw-lean-mixer: libmikmod: fetching the source package failed"
  "broken build|file://$work/good|1|spritefw-lean-mixer: libmikmod: configure failed (last line: checking for the stand-in compiler... none)"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name uri want line <<<"$entry"
  conf=$(host_conf "${name// /-}" "$uri")
  cache=$work/cache-${name// /-}
  status=0
  APT_CONFIG=$conf SPRITEFW_MIXER_CACHE=$cache CC=gcc bash "$tool" --tremor no amd64 / \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$name: exit $status, expected $want: $(tail -3 "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: printed a result folder: $(cat "$work/out")"
  grep -qF -- "$line" "$work/err" || fail "$name: no line '$line' in: $(cat "$work/err")"
  # One line from the tool; the build's own output stays in its log.
  lines=$(grep -vc '^spritefw-lean-mixer: building ' "$work/err")
  [ "$lines" = 1 ] || fail "$name: $lines lines on standard error: $(cat "$work/err")"
  left=$(find "$cache" -mindepth 1 -maxdepth 1 -type d -name 'amd64-*' 2>/dev/null)
  [ -z "$left" ] || fail "$name: left in the cache: $left"
  [ "$failures" = 0 ] && echo "ok: $name: exit $status, $(grep -v '^spritefw-lean-mixer: building ' "$work/err")"
done

# A release that is not a code name would name folders outside the cache: refused before anything.
status=0
SPRITEFW_MIXER_CACHE=$work/cache-suite CC=gcc bash "$tool" --suite ../above amd64 / >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "release ../above: exit $status, expected 1: $(tail -3 "$work/err")"
grep -qxF "spritefw-lean-mixer: release '../above' is not a Debian code name" "$work/err" ||
  fail "release ../above: not the one line: $(cat "$work/err")"
[ -z "$(find "$work" -maxdepth 1 -name 'above*')" ] || fail "release ../above: made a folder beside the cache"
[ "$failures" = 0 ] && echo "ok: release ../above refused: $(cat "$work/err")"
exit $(( failures > 0 ))
