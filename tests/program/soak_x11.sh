#!/usr/bin/env bash
# A soak of the program in a virtual X server: 5,000 frames or more with keys pressed throughout,
# no sanitizer report, and a peak resident size that stays flat after the first 1,000 frames.
# Registered with CTest (label soak) in the sanitizer build only, since it takes well over a minute.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 -B "$here/e2e_x11.py" soak
