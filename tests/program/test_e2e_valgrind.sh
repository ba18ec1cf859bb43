#!/usr/bin/env bash
# A short run in a virtual X server under valgrind memcheck: start, a few keys, quit; no error
# and nothing definitely or indirectly lost, apart from the suppressed libX11/libasound records.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 -B "$here/e2e_x11.py" valgrind
