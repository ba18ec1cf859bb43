"""Reading the test program's screen: the data files it draws from, its debug text, and where
its sprites must be.

Standard library only. Pictures are lists of rows of bytes, three bytes (R, G, B) per pixel.
A 16-bit RGB565 screen shows each 8-bit colour with its low bits cut off, so every colour from
a data file is compared after `to565`.
"""

import re
import struct
import zlib

SCREEN_W = 320
SCREEN_H = 240
SPRITE = 128
MOVERS = 64
MAX_SHOWN = 63
MAX_X = SCREEN_W - SPRITE - 1
MAX_Y = SCREEN_H - SPRITE - 1
GLYPH = 8
TEXT_COLUMNS = SCREEN_W // GLYPH
BLACK = (0, 0, 0)


def to565(rgb):
    r, g, b = rgb
    return (r & 0xF8, g & 0xFC, b & 0xF8)


# --- data files -------------------------------------------------------------------------

def read_png(path):
    """Decodes a non-interlaced 8-bit PNG (grey, RGB, palette, grey+alpha or RGBA) to RGB rows."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos = 8
    idat = b''
    palette = None
    width = height = depth = ctype = interlace = None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    if depth != 8 or interlace != 0:
        raise ValueError(path + ': only 8-bit non-interlaced PNGs are read here')
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    rows = []
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        out = bytearray()
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if ctype == 0 or ctype == 4:
                out += bytes((px[0], px[0], px[0]))
            elif ctype == 3:
                out += bytes(palette[px[0]])
            else:
                out += bytes(px[:3])
        rows.append(bytes(out))
    return width, height, rows


def read_bmp(path):
    """Decodes an uncompressed BMP (1, 4, 8, 24 or 32 bits per pixel) to RGB rows, top row first."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] != b'BM':
        raise ValueError(path + ': not a BMP')
    offset = struct.unpack('<I', data[10:14])[0]
    header = struct.unpack('<I', data[14:18])[0]
    width, height, _, bpp, compression = struct.unpack('<iiHHI', data[18:34])
    if compression not in (0, 3):
        raise ValueError(path + ': compressed BMPs are not read here')
    colours = struct.unpack('<I', data[46:50])[0] if header >= 40 else 0
    palette = []
    if bpp <= 8:
        count = colours or (1 << bpp)
        base = 14 + header
        palette = [(data[base + 4 * i + 2], data[base + 4 * i + 1], data[base + 4 * i]) for i in range(count)]
    top_down = height < 0
    height = abs(height)
    stride = ((width * bpp + 31) // 32) * 4
    rows = []
    for y in range(height):
        src = y if top_down else height - 1 - y
        line = data[offset + src * stride:offset + (src + 1) * stride]
        out = bytearray()
        for x in range(width):
            if bpp == 24 or bpp == 32:
                step = bpp // 8
                b, g, r = line[x * step:x * step + 3]
                out += bytes((r, g, b))
            else:
                bit = x * bpp
                index = (line[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
                out += bytes(palette[index])
        rows.append(bytes(out))
    return width, height, rows


def pixel(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def as565(rows):
    """The rows as a 16-bit screen shows them."""
    out = []
    for row in rows:
        line = bytearray(row)
        for i in range(0, len(line), 3):
            line[i] &= 0xF8
            line[i + 1] &= 0xFC
            line[i + 2] &= 0xF8
        out.append(bytes(line))
    return out


# --- the debug text ---------------------------------------------------------------------

class Font:
    """The glyph sheet: each printable character as the set of its lit pixels in its 8x8 cell."""

    def __init__(self, path):
        width, height, rows = read_bmp(path)
        if width < 16 * GLYPH or height < 8 * GLYPH:
            raise ValueError(path + ': font sheet too small')
        self.colours = set()
        self.by_mask = {}
        self.duplicates = []
        self.lit = {}
        for code in range(32, 127):
            cx, cy = GLYPH * (code % 16), GLYPH * (code // 16)
            lit = {}
            for y in range(GLYPH):
                for x in range(GLYPH):
                    colour = to565(pixel(rows, cx + x, cy + y))
                    if colour != BLACK:
                        lit[(x, y)] = colour
                        self.colours.add(colour)
            mask = frozenset(lit)
            if mask in self.by_mask:
                self.duplicates.append((self.by_mask[mask], chr(code)))
            else:
                self.by_mask[mask] = chr(code)
                self.lit[chr(code)] = lit

    def read_cell(self, shot, cx, cy):
        mask = frozenset((x, y) for y in range(GLYPH) for x in range(GLYPH)
                         if pixel(shot, cx + x, cy + y) in self.colours)
        return self.by_mask.get(mask, '?')

    def read_lines(self, shot, count=4):
        """The first `count` text lines of a screenshot, trailing blanks dropped."""
        lines = []
        for row in range(count):
            text = ''.join(self.read_cell(shot, GLYPH * col, GLYPH * row) for col in range(TEXT_COLUMNS))
            lines.append(text.rstrip(' '))
        return lines

    def text_pixels(self, lines):
        """Screen pixels that the glyphs of these lines light, with their colours."""
        out = {}
        for row, text in enumerate(lines):
            for col, ch in enumerate(text[:TEXT_COLUMNS]):
                for (x, y), colour in self.lit.get(ch, {}).items():
                    out[(GLYPH * col + x, GLYPH * row + y)] = colour
        return out


LINE_PATTERNS = [
    re.compile(r'^\d+$'),
    re.compile(r'^Work Time : W\d{2,}/D\d{2,}/16$'),
    re.compile(r'^Frame Skip : \d+$'),
    re.compile(r'^Key Input : [0-9a-f]+$'),
]


def lines_problem(lines):
    """None when the four lines have the debug overlay's form, else what is wrong."""
    for i, (text, pattern) in enumerate(zip(lines, LINE_PATTERNS)):
        if not pattern.match(text):
            return 'line %d reads %r' % (i + 1, text)
    return None


# --- where the scene's sprites are --------------------------------------------------------

class GlibcRandom:
    """glibc's rand() after srand(seed): the additive feedback generator of its default state."""

    def __init__(self, seed):
        r = [seed]
        for i in range(1, 31):
            r.append((16807 * r[i - 1]) % 2147483647)
        for i in range(31, 34):
            r.append(r[i - 31])
        for i in range(34, 344):
            r.append((r[i - 31] + r[i - 3]) & 0xFFFFFFFF)
        self.r = r

    def rand(self):
        r = self.r
        value = (r[-31] + r[-3]) & 0xFFFFFFFF
        r.append(value)
        del r[0]
        return value >> 1


class SceneModel:
    """Mover positions of the test scene after its seeded layout, by running update count."""

    def __init__(self, seed=1):
        rng = GlibcRandom(seed)
        self.start = []
        for _ in range(MOVERS):
            dx = 1 if rng.rand() % 2 else -1
            dy = 1 if rng.rand() % 2 else -1
            rng.rand()  # the mover's counter
            x = rng.rand() % 192
            y = rng.rand() % 112
            self.start.append([x, y, dx, dy])
        self._state = [m[:] for m in self.start]
        self._updates = 0

    def positions(self, updates):
        """(x, y) of every mover after `updates` running updates."""
        if updates < self._updates:
            self._state = [m[:] for m in self.start]
            self._updates = 0
        while self._updates < updates:
            for m in self._state:
                m[1] -= m[3]
                if m[1] < 0 or m[1] > MAX_Y:
                    m[3] = -m[3]
                    m[1] -= m[3]
                m[0] -= m[2]
                if m[0] < 0 or m[0] > MAX_X:
                    m[2] = -m[2]
                    m[0] -= m[2]
            self._updates += 1
        return [(m[0], m[1]) for m in self._state]


def shown_slots(count):
    """Sprite slots on screen for a shown count: slot 0, then 2 .. count (slot 1 never shows)."""
    return [0] + list(range(2, count + 1))


def match_shown_count(shot, picture, positions, font, lines):
    """The shown count whose plainly drawn sprites, under the text read, give exactly this shot.

    Sprites are drawn in slot order, so the frame for count n is the frame for n - 1 with
    sprite n painted on top; every count from 1 to 63 is tried. Returns (count, mismatches)
    of the best count; mismatches is 0 for an exact match.
    """
    text = font.text_pixels(lines)
    canvas = [bytearray(3 * SCREEN_W) for _ in range(SCREEN_H)]

    def paint(slot):
        x, y = positions[slot]
        for j in range(SPRITE):
            canvas[y + j][3 * x:3 * (x + SPRITE)] = picture[j][:3 * SPRITE]

    def mismatches():
        rows = [bytearray(r) for r in canvas[:4 * GLYPH]]
        for (x, y), colour in text.items():
            rows[y][3 * x:3 * x + 3] = bytes(colour)
        count = 0
        for y in range(SCREEN_H):
            want = rows[y] if y < len(rows) else canvas[y]
            if want != shot[y]:
                got = shot[y]
                count += sum(1 for x in range(SCREEN_W) if want[3 * x:3 * x + 3] != got[3 * x:3 * x + 3])
        return count

    best = None
    for count in range(1, MAX_SHOWN + 1):
        paint(0 if count == 1 else count)
        miss = mismatches()
        if best is None or miss < best[1]:
            best = (count, miss)
        if miss == 0:
            break
    return best


def bounding_box(shot, colours, skip):
    """Bounding box (x0, y0, x1, y1), inclusive, of pixels in `colours`, leaving out `skip`."""
    x0 = y0 = None
    x1 = y1 = -1
    for y in range(SCREEN_H):
        row = shot[y]
        for x in range(SCREEN_W):
            if tuple(row[3 * x:3 * x + 3]) in colours and (x, y) not in skip:
                x0 = x if x0 is None or x < x0 else x0
                y0 = y if y0 is None else y0
                x1 = max(x1, x)
                y1 = y
    return None if x0 is None else (x0, y0, x1, y1)


def write_ppm(path, rows):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (len(rows[0]) // 3, len(rows)))
        for row in rows:
            f.write(bytes(row))
