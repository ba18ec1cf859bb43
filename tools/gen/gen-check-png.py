#!/usr/bin/env python3
"""Writes data/check.png, the test scene's picture: 128 x 128, 8-bit RGB, no alpha.

Layout (x to the right, y downwards, pixel (0, 0) is the top-left corner):
- a checker of 16 x 16 squares: square (i, j) = pixels x 16i..16i+15, y 16j..16j+15,
  DARK where i + j is even, LIGHT where it is odd;
- the four corner squares replaced by one colour each: top-left (x 0..15, y 0..15) RED,
  top-right (x 112..127, y 0..15) GREEN, bottom-left (x 0..15, y 112..127) BLUE,
  bottom-right (x 112..127, y 112..127) YELLOW;
- an "F" in MARKER over the checker near the top-left corner: stem x 24..31, y 24..87;
  top bar x 24..71, y 24..31; middle bar x 24..55, y 48..55.
Four different corners and the F tell every rotation and flip apart.

Colours, as 8-bit RGB and as the RGB565 pixel value they convert to. Red and blue are
multiples of 8 and green of 4, so the 565 conversion (>>3, >>2, >>3) loses nothing and a
screenshot of the 16-bit screen shows these RGB values exactly. None is black (0, the
cleared screen) or white (the debug font).

    DARK    ( 40,  48,  96)  0x298c
    LIGHT   (160, 168, 176)  0xa556
    RED     (232,  32,  32)  0xe904
    GREEN   ( 32, 200,  32)  0x2644
    BLUE    ( 32,  64, 232)  0x221d
    YELLOW  (232, 216,  32)  0xeec4
    MARKER  (216,  48, 200)  0xd999

Run without arguments to rewrite data/check.png next to this tools/ directory, or give
an output path.
"""
import os
import struct
import sys
import zlib

SIZE = 128
SQUARE = 16

DARK = (40, 48, 96)
LIGHT = (160, 168, 176)
RED = (232, 32, 32)
GREEN = (32, 200, 32)
BLUE = (32, 64, 232)
YELLOW = (232, 216, 32)
MARKER = (216, 48, 200)

# (x0, y0, x1, y1) inclusive rectangles of the F.
F_RECTS = [(24, 24, 31, 87), (24, 24, 71, 31), (24, 48, 55, 55)]


def rgb565(c):
    return ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3)


def colour_at(x, y):
    last = SIZE - SQUARE
    if y < SQUARE and x < SQUARE:
        return RED
    if y < SQUARE and x >= last:
        return GREEN
    if y >= last and x < SQUARE:
        return BLUE
    if y >= last and x >= last:
        return YELLOW
    for x0, y0, x1, y1 in F_RECTS:
        if x0 <= x <= x1 and y0 <= y <= y1:
            return MARKER
    return DARK if (x // SQUARE + y // SQUARE) % 2 == 0 else LIGHT


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter type None
        for x in range(SIZE):
            rows.extend(colour_at(x, y))
    # Width, height, bit depth 8, colour type 2 (RGB), deflate, adaptive filter, no interlace.
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    colours = [DARK, LIGHT, RED, GREEN, BLUE, YELLOW, MARKER]
    values = [rgb565(c) for c in colours]
    assert len(set(values)) == len(values), "colours collide in RGB565"
    assert all(v not in (0x0000, 0xFFFF) for v in values)
    assert all(c[0] % 8 == 0 and c[1] % 4 == 0 and c[2] % 8 == 0 for c in colours)
    if len(sys.argv) > 1:
        out = sys.argv[1]
    else:
        out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "check.png")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(png_bytes())


if __name__ == "__main__":
    main()
