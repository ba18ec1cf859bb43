#!/usr/bin/env bash
# Two libspritefw-dev packages of different architectures can be installed side by side
# (Multi-Arch: same): every file they share a path for is byte-identical, and the files that
# differ lie in each architecture's own multiarch library folder.
#   multiarch_same.sh DEV_A.deb DEV_B.deb
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for side in a b; do
  deb=$1; shift
  mkdir "$work/$side"
  dpkg-deb -x "$deb" "$work/$side"
  arch=$(dpkg-deb -f "$deb" Architecture)
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || { echo "FAIL: $deb is not Multi-Arch: same"; status=1; }
  eval "arch_$side=\$arch"
done
[ "$arch_a" != "$arch_b" ] || { echo "FAIL: both packages are for $arch_a"; exit 1; }
shared=0
while IFS= read -r -d '' path; do
  path=${path#./}
  case "$path" in usr/lib/*-linux-gnu*/*) continue ;; esac
  if [ -e "$work/b/$path" ] && ! cmp -s "$work/a/$path" "$work/b/$path"; then
    echo "FAIL: /$path differs between $arch_a and $arch_b"
    status=1
  fi
  shared=$((shared + 1))
done < <(cd "$work/a" && find . -type f -print0)
# The architecture-specific files of one side must not stand at a path the other uses.
for side in a b; do
  other=$([ $side = a ] && echo b || echo a)
  while IFS= read -r -d '' path; do
    path=${path#./}
    case "$path" in usr/lib/*-linux-gnu*/*) [ ! -e "$work/$other/$path" ] ||
      { echo "FAIL: /$path is in both packages"; status=1; } ;; esac
  done < <(cd "$work/$side" && find . -type f -print0)
done
[ "$status" = 0 ] && echo "ok: $arch_a and $arch_b -dev packages share $shared identical files"
exit $status
