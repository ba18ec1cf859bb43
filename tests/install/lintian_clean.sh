#!/usr/bin/env bash
# lintian on the framework's packages: no error and no warning (information tags are allowed;
# the remaining ones are listed and explained in docs/packaging.md).
#   lintian_clean.sh PACKAGE.deb...
set -euo pipefail
command -v lintian >/dev/null || { echo "FAIL: no lintian (tools/apt/packages.sh DEB_PACKAGES)"; exit 1; }
# Taken whole first: a failing grep must not hide lintian's own failure.
report=$(lintian --tag-display-limit 0 "$@" 2>&1 | grep -v 'running with root privileges' || true)
echo "$report"
if grep -E '^[EW]: ' <<<"$report" >/dev/null; then
  echo "FAIL: lintian errors or warnings"
  exit 1
fi
for deb in "$@"; do
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || { echo "FAIL: $deb is not Multi-Arch: same"; exit 1; }
done
echo "ok: lintian clean: $*"
