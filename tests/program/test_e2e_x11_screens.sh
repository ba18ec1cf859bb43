#!/usr/bin/env bash
# The program with SPRITEFW_SCALE=auto under virtual X servers of handheld screen sizes (640 x
# 480, 720 x 720, 752 x 560, 1024 x 768, 1280 x 720): a window of the screen's size whose centre
# is the frame enlarged 2 or 3 times, every block one colour, in black; and a factor too large
# for its screen said in one line and brought down to the one that fits.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 -B "$here/e2e_x11.py" screens
