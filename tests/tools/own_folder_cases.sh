#!/usr/bin/env bash
# Every tool that makes or replaces a folder, given one it did not make: an empty name, the
# working directory, ".", "/", the home folder, a file, a folder of a user's files, and extra
# arguments. Each is refused with one line and a non-zero status before anything is fetched
# (apt-get and dpkg on PATH are fakes that record being called), and the user's files stay;
# a folder holding the tool's own mark passes the check (the fake apt then stops the run).
#   own_folder_cases.sh SOURCE_DIR
set -uo pipefail
src=$(cd "${1:?usage: own_folder_cases.sh SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Fakes of the package tools: any call is recorded, and fails.
mkdir "$work/bin"
for tool in apt-get apt-cache; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 100\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

# The user's place: a home folder, a working directory of files, a file, a folder of files.
user=$work/home/user
mkdir -p "$user/desk/photos" "$user/folder"
echo precious > "$user/desk/photos/a.jpg"
echo precious > "$user/desk/notes.txt"
echo precious > "$user/file.txt"
echo precious > "$user/folder/mine.txt"
snapshot() { (cd "$work/home" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

sysroot=$src/tools/pkg/spritefw-sysroot
device=$src/tools/pkg/make-device-root
deb=$src/tools/pkg/make-deb
bundle=$src/tools/pkg/make-bundle
backend=$src/tools/testing/sdl-backend
debian=$src/tools/testing/test-on-debian

# name | pattern the one line must hold | command (run in the user's working directory; @ is
# the user's home)
cases=(
  "sysroot: empty folder name|empty string|$sysroot armhf ''"
  "sysroot: working directory|the working directory|$sysroot armhf ."
  "sysroot: working directory by path|the working directory|$sysroot armhf @/desk"
  "sysroot: a parent of it|the working directory|$sysroot armhf .."
  "sysroot: root|the working directory|$sysroot armhf /"
  "sysroot: home|the home folder|$sysroot armhf @"
  "sysroot: a file|exists and is not a folder|$sysroot armhf @/file.txt"
  "sysroot: a user's folder|not made by spritefw-sysroot|$sysroot armhf @/folder"
  "sysroot: probe with a folder|usage:|$sysroot --probe armhf @/folder"
  "device root: empty folder name|empty string|$device armhf ''"
  "device root: working directory|the working directory|$device armhf ."
  "device root: root|the working directory|$device armhf /"
  "device root: home|the home folder|$device armhf @"
  "device root: a file|exists and is not a folder|$device armhf @/file.txt"
  "device root: a user's folder|not made by make-device-root|$device armhf @/folder"
  "device root: extra argument|usage: make-device-root ARCH DIR|$device armhf @/new debian @/folder"
  "device root: no folder|usage: make-device-root ARCH DIR|$device armhf"
  "make-deb: empty build folder name|empty string|$deb --build-dir ''"
  "make-deb: a user's folder as build folder|not made by make-deb|$deb --build-dir @/folder"
  "make-deb: a file as build folder|exists and is not a folder|$deb --build-dir @/file.txt"
  "make-deb: option without value|usage: make-deb|$deb --build-dir"
  "make-deb: stray argument|unknown argument|$deb @/folder"
  "make-deb: unknown architecture|unknown architecture|$deb --arch sparc"
  "make-bundle: extra argument|usage: make-bundle|$bundle armhf @/sysroot @/folder"
  "sdl-backend: empty folder name|usage: sdl-backend|$backend '' sdl12-compat"
  "sdl-backend: extra argument|usage: sdl-backend|$backend @/folder sdl12-compat @/folder"
  "test-on-debian: a path as suite|not a Debian code name|$debian ../../home"
  "test-on-debian: empty suite|not a Debian code name|$debian ''"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name pattern command <<<"$entry"
  command=${command//@/$user}
  rm -f "$work/called"
  out=$(cd "$user/desk" && HOME=$user PATH=$work/bin:$PATH eval "$command" 2>&1 </dev/null)
  status=$?
  # A usage of several forms goes on in indented lines.
  lines=$(grep -c '^[^ ]' <<<"$out")
  if [ $status -eq 0 ]; then
    fail "$name: exit 0: $out"
  elif [ "$lines" -ne 1 ]; then
    fail "$name: $lines lines, not one: $out"
  elif [[ $out != *"$pattern"* ]]; then
    fail "$name: '$out' does not say '$pattern'"
  elif [ -e "$work/called" ]; then
    fail "$name: apt was called: $(cat "$work/called")"
  elif [ "$(snapshot)" != "$before" ]; then
    fail "$name: the user's files changed: $(diff <(echo "$before") <(snapshot) | head -5)"
  else
    echo "ok: $name: $out"
  fi
done

# A folder of the tool's own making passes the check and gets as far as apt (the fake fails).
mkdir -p "$work/made/device" "$work/made/sysroot"
echo old > "$work/made/device/.spritefw-device-root"
echo old > "$work/made/sysroot/.spritefw-sysroot"
printf 'Types: deb\nURIs: http://mirror.invalid/debian\nSuites: fixture\nComponents: main\n' > "$work/made/host.sources"
cat > "$work/made/host.conf" <<CONF
Dir::Etc::Parts "$work/made/none";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/made/parts";
CONF
mkdir "$work/made/parts" && cp "$work/made/host.sources" "$work/made/parts/"
rm -f "$work/called"
(cd "$work" && APT_CONFIG=$work/made/host.conf PATH=$work/bin:$PATH bash "$device" armhf "$work/made/device" >/dev/null 2>&1)
grep -q '^apt-get ' "$work/called" 2>/dev/null || fail "device root: its own earlier folder was refused"
[ "$(cat "$work/made/device/.spritefw-device-root")" = old ] || fail "device root: replaced although apt failed"

[ $failures -eq 0 ] && echo "ok: no tool takes a folder it did not make"
exit $(( failures > 0 ))
