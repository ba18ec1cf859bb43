#!/usr/bin/env bash
# The program in a virtual X server, worked as a person would: its window, its debug text and
# pictures read from screenshots, the keys, and quitting by Escape, q and the window's close button.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 -B "$here/e2e_x11.py" full
