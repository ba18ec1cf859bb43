#!/usr/bin/env bash
# The program asked for a 3 x window (SPRITEFW_SCALE=3) in a virtual X server: over SDL 2 a
# 960 x 720 window whose screenshot is the frame enlarged by nearest-neighbour sampling; on
# classic SDL 1.2 one line saying it cannot scale and a 320 x 240 window; bad values refused.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 -B "$here/e2e_x11.py" scale
