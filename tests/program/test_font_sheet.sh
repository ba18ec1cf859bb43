#!/usr/bin/env bash
# The committed font sheet is exactly what tools/gen/gen-font.py makes from its glyph table,
# and reads back cell for cell as that table.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$SOURCE_DIR/tools/gen/gen-font.py" --out "$work/ascii.bmp"
if ! cmp "$work/ascii.bmp" "$DATA_DIR/ascii.bmp"; then
  echo "data/ascii.bmp is stale: run tools/gen/gen-font.py" >&2
  exit 1
fi
python3 "$SOURCE_DIR/tools/gen/gen-font.py" --check "$DATA_DIR/ascii.bmp"

# The reader must notice a wrong cell: flip one pixel of the glyph of 'A' (cell 65).
python3 - "$work/ascii.bmp" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
x, y = 8 * (65 % 16) + 3, 8 * (65 // 16) + 3
offset = 54 + (127 - y) * 384 + 3 * x
data[offset:offset + 3] = bytes(255 - b for b in data[offset:offset + 3])
open(path, "wb").write(bytes(data))
PY
if python3 "$SOURCE_DIR/tools/gen/gen-font.py" --check "$work/ascii.bmp"; then
  echo "a changed cell went unnoticed" >&2
  exit 1
fi
