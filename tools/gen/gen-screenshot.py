#!/usr/bin/env python3
"""Writes docs/screenshot.png, the README's picture of the running program, from the program's
own frames: scene-frames renders the test scene headless (63 sprites shown, sprite 0 enlarged
and turning, the four debug lines) and saves its last frame as a BMP, which is turned into a PNG
here with the standard library.

    tools/gen/gen-screenshot.py SCENE_FRAMES [OUT.png]    e.g. tools/gen/gen-screenshot.py build/scene-frames
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

FRAMES = 200  # 63 sprites are on screen from frame 125; sprite 0 has turned 200 degrees by then


def read_bmp(path):
    """Rows of RGB bytes, top row first, from an uncompressed 24- or 32-bit BMP (what SDL_SaveBMP writes)."""
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        raise ValueError('%s is not a BMP' % path)
    offset, = struct.unpack_from('<I', data, 10)
    width, height, _, bits, compression = struct.unpack_from('<iiHHI', data, 18)
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError('%s: %d bits per pixel, compression %d' % (path, bits, compression))
    size = bits // 8
    stride = (width * size + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        line = data[start:start + width * size]
        rgb = bytearray(3 * width)
        rgb[0::3] = line[2::size]
        rgb[1::3] = line[1::size]
        rgb[2::3] = line[0::size]
        rows.append(bytes(rgb))
    if height > 0:
        rows.reverse()  # stored bottom-up
    return width, abs(height), rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    raw = b''.join(b'\x00' + row for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        out.write(chunk(b'IEND', b''))


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    out = argv[2] if len(argv) > 2 else os.path.join(root, 'docs', 'screenshot.png')
    with tempfile.TemporaryDirectory() as work:
        bmp = os.path.join(work, 'frame.bmp')
        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
        subprocess.run([argv[1], '--data', os.path.join(root, 'data'), '--save', bmp, str(FRAMES)],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        width, height, rows = read_bmp(bmp)
    write_png(out, width, height, rows)
    print('wrote %s (%d x %d, frame %d of the test scene)' % (out, width, height, FRAMES))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
