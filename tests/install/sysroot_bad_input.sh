#!/usr/bin/env bash
# spritefw-sysroot on bad input: each case must fail at once (no download) with one line
# naming the problem, and leave nothing behind that looks like a sysroot; an earlier complete
# sysroot in DIR stays as it was. The command is the one installed from BUILD_DIR, so that
# what it reads from share/ is checked to be installed too.
#   sysroot_bad_input.sh BUILD_DIR
set -uo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" --component dev >/dev/null || exit 1
tool=$work/prefix/bin/spritefw-sysroot
[ -x "$tool" ] || { echo "FAIL: spritefw-sysroot is not installed in bin/"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A tiny package of another architecture, and files that are no package at all.
mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share/x"
printf 'Package: x\nVersion: 1\nArchitecture: amd64\nMaintainer: t <t@example.org>\nDescription: x\n' \
  > "$work/pkg/DEBIAN/control"
dpkg-deb -b "$work/pkg" "$work/amd64.deb" >/dev/null
echo "not a package" > "$work/text.deb"
head -c $(( $(stat -c %s "$work/amd64.deb") - 40 )) "$work/amd64.deb" > "$work/cut.deb"
sed 's/amd64/all/' -i "$work/pkg/DEBIAN/control"
dpkg-deb -b "$work/pkg" "$work/all.deb" >/dev/null
touch "$work/file"
mkdir "$work/other" && echo keep > "$work/other/mine.txt"
# A folder that cannot be written in, also by root.
if [ "$(id -u)" -eq 0 ]; then
  readonly_dir=/sys/spritefw-sysroot-test
else
  mkdir "$work/ro" && chmod 0555 "$work/ro"
  readonly_dir=$work/ro/sysroot
fi

# name | pattern the one line must hold | whether the run got to DIR, so must clear a stale
# staging folder of an interrupted run | arguments
cases=(
  "unknown arch|unknown architecture 'sparc'|no|sparc $work/s"
  "arch as a triplet|unknown architecture 'arm-linux-gnueabihf'|no|arm-linux-gnueabihf $work/s"
  "unwritable folder|cannot write in the folder|no|armhf $readonly_dir"
  "folder under a file|cannot create the folder|no|armhf $work/file/s"
  "dir is a file|exists and is not a folder|no|armhf $work/file"
  "foreign non-empty dir|not made by spritefw-sysroot|no|arm64 $work/other"
  "deb of another arch|amd64.deb is for amd64, not armel|yes|armel $work/s $work/all.deb $work/amd64.deb"
  "text file as deb|text.deb is not a Debian package|yes|arm64 $work/s $work/text.deb"
  "truncated deb|cut.deb is not a Debian package|yes|armhf $work/s $work/cut.deb"
  "missing deb|nothere.deb: no such file|yes|armhf $work/s $work/nothere.deb"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name pattern cleans args <<<"$entry"
  # A stale staging folder of an interrupted run, and an earlier sysroot, in place.
  mkdir -p "$work/s.tmp-abcdef" "$work/s"
  echo "arch armhf" > "$work/s/.spritefw-sysroot"
  echo old > "$work/s/old.txt"
  # shellcheck disable=SC2086
  out=$(HOME=$work/home bash "$tool" $args 2>&1)
  status=$?
  lines=$(printf '%s\n' "$out" | grep -c .)
  if [ $status -eq 0 ]; then
    fail "$name: exit 0"
  elif [ "$lines" -ne 1 ]; then
    fail "$name: $lines lines, not one: $out"
  elif [[ "$out" != *"$pattern"* ]]; then
    fail "$name: '$out' does not say '$pattern'"
  elif [ "$(cat "$work/s/old.txt")" != old ] || [ "$(cat "$work/other/mine.txt")" != keep ]; then
    fail "$name: an existing folder was changed"
  elif [ -e "$work/home" ]; then
    fail "$name: a download cache was made before the input was checked"
  else
    echo "ok: $name: $out"
  fi
  # Nothing half-made: no staging folder is left beside the sysroot once the input is read.
  if [ "$cleans" = yes ] && compgen -G "$work/s.tmp-*" >/dev/null; then
    fail "$name: a staging folder is left: $(echo "$work"/s.tmp-*)"
  fi
  rm -rf "$work/s.tmp-"* "$work/s"
done
[ -e "$readonly_dir" ] && fail "the unwritable folder's sysroot exists"

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
