#!/usr/bin/env python3
"""Writes data/ascii.bmp, the 8 x 8 font sheet of the debug text overlay.

The sheet is 128 x 128 pixels, 16 cells of 8 x 8 per row; the cell of byte c
is at (8 * (c % 16), 8 * (c // 16)). Glyph pixels are pure white (0xFFFFFF),
everything else pure black, so on a 16-bit screen a glyph pixel reads 0xFFFF
and a background pixel 0 (transparent). Only the printable ASCII codes 32..126
have artwork; every other cell is black.

The artwork below is a 5 x 7 design: capitals and digits use rows 0..6,
descenders reach row 7, and each glyph sits one column in from the cell's
left edge, leaving a gap of three columns between characters.

Usage:
  gen-font.py [--out FILE]     write the sheet (default: data/ascii.bmp)
  gen-font.py --check FILE     read a sheet back and compare it with the table
  gen-font.py --show TEXT      print the glyphs of TEXT from the table
  gen-font.py --dump FILE TEXT print the cells of TEXT as read from a sheet
"""
import os
import struct
import sys

CELL = 8
PER_ROW = 16
SHEET = CELL * PER_ROW
X_OFFSET = 1
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# Blocks separated by blank lines: the first line names the character (a
# single character, or "space"), the following lines are its rows from the top.
# Missing rows at the bottom are blank.
GLYPH_ART = r"""
space

!
..#..
..#..
..#..
..#..
..#..
.....
..#..

"
.#.#.
.#.#.
.#.#.

#
.#.#.
.#.#.
#####
.#.#.
#####
.#.#.
.#.#.

$
..#..
.####
#.#..
.###.
..#.#
####.
..#..

%
##...
##..#
...#.
..#..
.#...
#..##
...##

&
.##..
#..#.
#.#..
.#...
#.#.#
#..#.
.##.#

'
..#..
..#..
.#...

(
...#.
..#..
.#...
.#...
.#...
..#..
...#.

)
.#...
..#..
...#.
...#.
...#.
..#..
.#...

*
.....
..#..
#.#.#
.###.
#.#.#
..#..
.....

+
.....
..#..
..#..
#####
..#..
..#..
.....

,
.....
.....
.....
.....
.....
.##..
..#..
.#...

-
.....
.....
.....
#####
.....
.....
.....

.
.....
.....
.....
.....
.....
.##..
.##..

/
.....
....#
...#.
..#..
.#...
#....
.....

0
.###.
#...#
#..##
#.#.#
##..#
#...#
.###.

1
..#..
.##..
..#..
..#..
..#..
..#..
.###.

2
.###.
#...#
....#
...#.
..#..
.#...
#####

3
#####
...#.
..#..
...#.
....#
#...#
.###.

4
...#.
..##.
.#.#.
#..#.
#####
...#.
...#.

5
#####
#....
####.
....#
....#
#...#
.###.

6
..##.
.#...
#....
####.
#...#
#...#
.###.

7
#####
....#
...#.
..#..
.#...
.#...
.#...

8
.###.
#...#
#...#
.###.
#...#
#...#
.###.

9
.###.
#...#
#...#
.####
....#
...#.
.##..

:
.....
.##..
.##..
.....
.##..
.##..
.....

;
.....
.##..
.##..
.....
.##..
..#..
.#...

<
...#.
..#..
.#...
#....
.#...
..#..
...#.

=
.....
.....
#####
.....
#####
.....
.....

>
.#...
..#..
...#.
....#
...#.
..#..
.#...

?
.###.
#...#
....#
...#.
..#..
.....
..#..

@
.###.
#...#
....#
.##.#
#.#.#
#.#.#
.###.

A
.###.
#...#
#...#
#####
#...#
#...#
#...#

B
####.
#...#
#...#
####.
#...#
#...#
####.

C
.###.
#...#
#....
#....
#....
#...#
.###.

D
###..
#..#.
#...#
#...#
#...#
#..#.
###..

E
#####
#....
#....
####.
#....
#....
#####

F
#####
#....
#....
####.
#....
#....
#....

G
.###.
#...#
#....
#.###
#...#
#...#
.####

H
#...#
#...#
#...#
#####
#...#
#...#
#...#

I
.###.
..#..
..#..
..#..
..#..
..#..
.###.

J
..###
...#.
...#.
...#.
...#.
#..#.
.##..

K
#...#
#..#.
#.#..
##...
#.#..
#..#.
#...#

L
#....
#....
#....
#....
#....
#....
#####

M
#...#
##.##
#.#.#
#.#.#
#...#
#...#
#...#

N
#...#
#...#
##..#
#.#.#
#..##
#...#
#...#

O
.###.
#...#
#...#
#...#
#...#
#...#
.###.

P
####.
#...#
#...#
####.
#....
#....
#....

Q
.###.
#...#
#...#
#...#
#.#.#
#..#.
.##.#

R
####.
#...#
#...#
####.
#.#..
#..#.
#...#

S
.####
#....
#....
.###.
....#
....#
####.

T
#####
..#..
..#..
..#..
..#..
..#..
..#..

U
#...#
#...#
#...#
#...#
#...#
#...#
.###.

V
#...#
#...#
#...#
#...#
#...#
.#.#.
..#..

W
#...#
#...#
#...#
#.#.#
#.#.#
#.#.#
.#.#.

X
#...#
#...#
.#.#.
..#..
.#.#.
#...#
#...#

Y
#...#
#...#
.#.#.
..#..
..#..
..#..
..#..

Z
#####
....#
...#.
..#..
.#...
#....
#####

[
.###.
.#...
.#...
.#...
.#...
.#...
.###.

\
.....
#....
.#...
..#..
...#.
....#
.....

]
.###.
...#.
...#.
...#.
...#.
...#.
.###.

^
..#..
.#.#.
#...#

_
.....
.....
.....
.....
.....
.....
.....
#####

`
.#...
..#..
...#.

a
.....
.....
.###.
....#
.####
#...#
.####

b
#....
#....
#.##.
##..#
#...#
#...#
####.

c
.....
.....
.###.
#....
#....
#...#
.###.

d
....#
....#
.##.#
#..##
#...#
#...#
.####

e
.....
.....
.###.
#...#
#####
#....
.###.

f
..##.
.#..#
.#...
###..
.#...
.#...
.#...

g
.....
.....
.####
#...#
#...#
.####
....#
.###.

h
#....
#....
#.##.
##..#
#...#
#...#
#...#

i
..#..
.....
.##..
..#..
..#..
..#..
.###.

j
...#.
.....
..##.
...#.
...#.
...#.
#..#.
.##..

k
#....
#....
#..#.
#.#..
##...
#.#..
#..#.

l
.##..
..#..
..#..
..#..
..#..
..#..
.###.

m
.....
.....
##.#.
#.#.#
#.#.#
#.#.#
#.#.#

n
.....
.....
#.##.
##..#
#...#
#...#
#...#

o
.....
.....
.###.
#...#
#...#
#...#
.###.

p
.....
.....
####.
#...#
#...#
####.
#....
#....

q
.....
.....
.####
#...#
#...#
.####
....#
....#

r
.....
.....
#.##.
##..#
#....
#....
#....

s
.....
.....
.####
#....
.###.
....#
####.

t
.#...
.#...
###..
.#...
.#...
.#..#
..##.

u
.....
.....
#...#
#...#
#...#
#..##
.##.#

v
.....
.....
#...#
#...#
#...#
.#.#.
..#..

w
.....
.....
#...#
#...#
#.#.#
#.#.#
.#.#.

x
.....
.....
#...#
.#.#.
..#..
.#.#.
#...#

y
.....
.....
#...#
#...#
#...#
.####
....#
.###.

z
.....
.....
#####
...#.
..#..
.#...
#####

{
...##
..#..
..#..
.#...
..#..
..#..
...##

|
..#..
..#..
..#..
..#..
..#..
..#..
..#..

}
##...
..#..
..#..
...#.
..#..
..#..
##...

~
.....
.....
.#...
#.#.#
...#.
"""


def parse_glyphs(art):
    """Returns {byte value: 8 rows of 8 booleans} for every glyph of the art."""
    glyphs = {}
    for block in art.strip("\n").split("\n\n"):
        lines = block.split("\n")
        name, rows = lines[0], lines[1:]
        char = " " if name == "space" else name
        if len(char) != 1:
            raise ValueError("bad glyph name %r" % name)
        code = ord(char)
        if code in glyphs:
            raise ValueError("glyph %r defined twice" % char)
        if len(rows) > CELL:
            raise ValueError("glyph %r has %d rows" % (char, len(rows)))
        cell = []
        for row in rows + [""] * (CELL - len(rows)):
            if len(row) + X_OFFSET > CELL or set(row) - set(".#"):
                raise ValueError("glyph %r has a bad row %r" % (char, row))
            bits = [False] * CELL
            for x, mark in enumerate(row):
                bits[X_OFFSET + x] = mark == "#"
            cell.append(bits)
        glyphs[code] = cell
    missing = [chr(c) for c in range(32, 127) if c not in glyphs]
    if missing or any(c < 32 or c > 126 for c in glyphs):
        raise ValueError("glyph table must cover exactly 32..126 (missing %r)" % missing)
    return glyphs


GLYPHS = parse_glyphs(GLYPH_ART)


def glyph_cell(code):
    """The 8 x 8 cell of a byte value as rows of booleans (all False when it has no glyph)."""
    return GLYPHS.get(code, [[False] * CELL for _ in range(CELL)])


def sheet_pixels():
    """The sheet as rows (top first) of (r, g, b) tuples."""
    pixels = [[BLACK] * SHEET for _ in range(SHEET)]
    for code in range(256):
        cx, cy = CELL * (code % PER_ROW), CELL * (code // PER_ROW)
        for y, row in enumerate(glyph_cell(code)):
            for x, lit in enumerate(row):
                if lit:
                    pixels[cy + y][cx + x] = WHITE
    return pixels


def encode_bmp(pixels):
    """A 24-bit uncompressed BMP: bottom-up rows of B, G, R, each padded to 4 bytes."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def decode_bmp(data):
    """Rows (top first) of (r, g, b) from an uncompressed 24-bit or 8-bit paletted BMP."""
    magic, _, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    size, width, height, _, bpp, compression = struct.unpack_from("<IiiHHI", data, 14)
    if magic != b"BM" or compression != 0 or bpp not in (8, 24):
        raise ValueError("not an uncompressed 8- or 24-bit BMP")
    palette = []
    if bpp == 8:
        colours = struct.unpack_from("<I", data, 14 + 32)[0] or 256
        base = 14 + size
        palette = [(data[base + 4 * i + 2], data[base + 4 * i + 1], data[base + 4 * i]) for i in range(colours)]
    stride = (width * bpp // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        if bpp == 24:
            rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x]) for x in range(width)])
        else:
            rows.append([palette[data[start + x]] for x in range(width)])
    return rows if height < 0 else rows[::-1]


def cell_text(cell):
    return ["".join("#" if lit else "." for lit in row) for row in cell]


def sheet_cell(pixels, code):
    cx, cy = CELL * (code % PER_ROW), CELL * (code // PER_ROW)
    return [[pixels[cy + y][cx + x] != BLACK for x in range(CELL)] for y in range(CELL)]


def check(path):
    with open(path, "rb") as f:
        pixels = decode_bmp(f.read())
    if len(pixels) != SHEET or len(pixels[0]) != SHEET:
        print("%s: %d x %d, expected %d x %d" % (path, len(pixels[0]), len(pixels), SHEET, SHEET))
        return 1
    odd = {p for row in pixels for p in row} - {BLACK, WHITE}
    if odd:
        print("%s: colours other than black and white: %s" % (path, sorted(odd)[:4]))
        return 1
    wrong = [code for code in range(256) if sheet_cell(pixels, code) != glyph_cell(code)]
    if wrong:
        print("%s: cells differ from the glyph table: %s" % (path, wrong))
        return 1
    print("%s: all 256 cells match the glyph table" % path)
    return 0


def print_cells(cells):
    for y in range(CELL):
        print(" ".join(cell_text(cell)[y] for cell in cells))


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    if len(argv) == 2 and argv[0] == "--check":
        return check(argv[1])
    if len(argv) == 2 and argv[0] == "--show":
        print_cells([glyph_cell(b) for b in argv[1].encode("latin-1")])
        return 0
    if len(argv) == 3 and argv[0] == "--dump":
        with open(argv[1], "rb") as f:
            pixels = decode_bmp(f.read())
        print_cells([sheet_cell(pixels, b) for b in argv[2].encode("latin-1")])
        return 0
    if argv and (len(argv) != 2 or argv[0] != "--out"):
        print(__doc__.strip())
        return 2
    out = argv[1] if argv else os.path.join(root, "data", "ascii.bmp")
    with open(out, "wb") as f:
        f.write(encode_bmp(sheet_pixels()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
