#!/usr/bin/env python3
"""Writes the seed inputs of the picture, font-sheet and sound-file fuzz targets (fuzz/).

  gen-fuzz-seeds.py OUTDIR     writes OUTDIR/picture/*, OUTDIR/font/* and OUTDIR/sound/*

Pictures are the test scene's checker (gen-check-png.py) and font sheets the debug font
(gen-font.py), cut to odd sizes (0 and 1 pixel sides among them) and written as PNG (grey,
RGB, RGBA, paletted with a transparent entry, 16 bits a channel) and as BMP in 1, 4, 8, 16,
24 and 32 bits a pixel (paletted, 555, 565, with an alpha mask). A picture seed is laid out
as the picture target reads it: one byte giving the number of sprite records (1 to 4, as
1 + byte % 4), the records of RECORD_SIZE bytes, then the picture file. Sound seeds are
short tones written by gen-sounds.py's writers (WAV, AIFF, 8SVX, VOC) at rates from 2000 to
48000 Hz, hand-made WAV headers of other sample sizes, channels and formats, and the Ogg
Vorbis files of data/ (gen-sounds.py made them with oggenc).
"""
import importlib.machinery
import os
import struct
import sys
import tempfile
import types
import zlib

# The generators are loaded as modules; no bytecode is left next to them.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))


def load_generator(name):
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(HERE, name + ".py"))
    module = types.ModuleType(loader.name)
    module.__file__ = loader.path
    loader.exec_module(module)
    return module


CHECK = load_generator("gen-check-png")
FONT = load_generator("gen-font")
SOUNDS = load_generator("gen-sounds")

# One sprite record: x, y, w, h, srcX, srcY (int32), scaleX, scaleY, angle (float),
# alpha, visible, image slot (0 converted, 1 raw), one spare byte; little-endian.
RECORD = struct.Struct("<iiiiiifffBBBx")
RECORD_SIZE = RECORD.size


def checker(width, height):
    """The test picture's pixels at its natural place, wrapped beyond 128."""
    return [[CHECK.colour_at(x % CHECK.SIZE, y % CHECK.SIZE) for x in range(width)] for y in range(height)]


def png_chunk(kind, data):
    return CHECK.chunk(kind, data)


def png(width, height, colour_type, depth, rows, extra=b""):
    """rows: the scanlines without the filter byte, already packed."""
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def palette_of(pixels):
    colours = []
    for row in pixels:
        for c in row:
            if c not in colours:
                colours.append(c)
    return colours or [(0, 0, 0)]


def pack_indices(indices, bits):
    """Packs palette indices into bytes, first pixel in the high bits."""
    out = bytearray()
    per_byte = 8 // bits
    for i in range(0, len(indices), per_byte):
        value = 0
        for k in range(per_byte):
            index = indices[i + k] if i + k < len(indices) else 0
            value |= index << (8 - bits * (k + 1))
        out.append(value)
    return bytes(out)


def png_variants(name, pixels):
    height = len(pixels)
    width = len(pixels[0]) if pixels else 0
    seeds = {}
    seeds[name + "-rgb.png"] = png(width, height, 2, 8, [bytes(v for c in row for v in c) for row in pixels])
    # Alpha falling off to the right.
    seeds[name + "-rgba.png"] = png(width, height, 6, 8, [
        bytes(v for x, c in enumerate(row) for v in c + (255 - (255 * x // max(width, 1)),)) for row in pixels])
    seeds[name + "-grey.png"] = png(width, height, 0, 8, [bytes((c[0] + c[1] + c[2]) // 3 for c in row)
                                                          for row in pixels])
    seeds[name + "-rgb16.png"] = png(width, height, 2, 16, [bytes(v for c in row for v in c for _ in (0, 1))
                                                            for row in pixels])
    colours = palette_of(pixels)
    plte = png_chunk(b"PLTE", bytes(v for c in colours for v in c))
    # The first colour transparent: SDL_image gives it as the colour key.
    trns = png_chunk(b"tRNS", b"\x00")
    bits = 4 if len(colours) <= 16 else 8
    seeds[name + "-pal%d-key.png" % bits] = png(width, height, 3, bits, [
        pack_indices([colours.index(c) for c in row], bits) for row in pixels], plte + trns)
    return seeds


def bmp(width, height, bpp, body, palette=(), masks=None, top_down=False):
    info_size = 40 if masks is None else 56
    compression = 0 if masks is None else 3
    colour_table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + info_size + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bpp, compression,
                       len(body), 2835, 2835, len(palette), 0)
    if masks is not None:
        info += struct.pack("<IIII", *masks)
    return header + info + colour_table + body


def bmp_rows(pixels, encode, bits_per_pixel, top_down=False):
    body = bytearray()
    width = len(pixels[0]) if pixels else 0
    stride = ((width * bits_per_pixel + 31) // 32) * 4
    for row in (pixels if top_down else list(reversed(pixels))):
        line = encode(row)
        body += line + bytes(stride - len(line))
    return bytes(body)


def bmp_variants(name, pixels):
    height = len(pixels)
    width = len(pixels[0]) if pixels else 0
    seeds = {}
    seeds[name + "-24.bmp"] = bmp(width, height, 24, bmp_rows(pixels, lambda r: bytes(
        v for c in r for v in (c[2], c[1], c[0])), 24))
    seeds[name + "-24-topdown.bmp"] = bmp(width, height, 24, bmp_rows(pixels, lambda r: bytes(
        v for c in r for v in (c[2], c[1], c[0])), 24, True), top_down=True)
    seeds[name + "-32.bmp"] = bmp(width, height, 32, bmp_rows(pixels, lambda r: bytes(
        v for c in r for v in (c[2], c[1], c[0], 0)), 32))
    seeds[name + "-32-alpha.bmp"] = bmp(width, height, 32, bmp_rows(pixels, lambda r: bytes(
        v for x, c in enumerate(r) for v in (c[2], c[1], c[0], (x * 37) & 255)), 32),
        masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000))
    seeds[name + "-16-555.bmp"] = bmp(width, height, 16, bmp_rows(pixels, lambda r: b"".join(
        struct.pack("<H", ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3)) for c in r), 16))
    seeds[name + "-16-565.bmp"] = bmp(width, height, 16, bmp_rows(pixels, lambda r: b"".join(
        struct.pack("<H", CHECK.rgb565(c)) for c in r), 16), masks=(0xF800, 0x07E0, 0x001F, 0))
    colours = palette_of(pixels)
    for bits in (1, 4, 8):
        palette = colours[:1 << bits]
        index = {c: (palette.index(c) if c in palette else len(palette) - 1) for c in colours}
        seeds[name + "-%d.bmp" % bits] = bmp(width, height, bits, bmp_rows(
            pixels, lambda r: pack_indices([index[c] for c in r], bits), bits), palette)
    return seeds


def sprite_records(variant):
    """Four sprite records; variant picks among positions, cuts, scales, turns and alphas."""
    table = [
        (0, 0, 16, 16, 0, 0, 1.0, 1.0, 0.0, 255, 1, 0),
        (100, 60, 64, 48, 8, 8, 1.0, 1.0, 0.0, 128, 1, 1),
        (160, 120, 32, 32, 0, 0, 1.5, 1.5, 45.0, 255, 1, 0),
        (-20, -10, 40, 40, -8, -8, 0.5, 2.0, 300.0, 255, 1, 1),
        (310, 230, 128, 128, 120, 120, 1.0, 1.0, 0.0, 64, 1, 0),
        (50, 50, 7, 3, 1, 1, 3.0, 3.0, -90.0, 255, 1, 1),
        (0, 0, 320, 240, 0, 0, 1.0, 1.0, 0.0, 255, 0, 0),
        (200, 20, 1, 1, 0, 0, 1.0, 1.0, 180.0, 0, 1, 1),
    ]
    chosen = [table[(variant + k * 3) % len(table)] for k in range(4)]
    return bytes([3]) + b"".join(RECORD.pack(*r) for r in chosen)


def font_variants():
    sheet = FONT.sheet_pixels()
    seeds = {"ascii.bmp": FONT.encode_bmp(sheet)}
    cuts = {"1x1": (1, 1), "8x8": (8, 8), "100x37": (100, 37), "4x128": (4, 128), "128x9": (128, 9)}
    for cut, (w, h) in cuts.items():
        seeds["ascii-%s-24.bmp" % cut] = FONT.encode_bmp([row[:w] for row in sheet[:h]])
    for name, data in bmp_variants("ascii", sheet).items():
        if not name.endswith("-24.bmp"):
            seeds[name] = data
    # Wider than the sheet's 16 cells a row and taller than 256 glyphs: the overlay still clips.
    seeds["ascii-wide-8.bmp"] = bmp_variants("wide", [row + row[:13] for row in sheet] + sheet[:5])["wide-8.bmp"]
    seeds["ascii-empty-24.bmp"] = bmp(0, 0, 24, b"")
    seeds["ascii-check.png"] = png_variants("x", checker(16, 16))["x-rgb.png"]
    return seeds


def picture_variants():
    seeds = {}
    sizes = {"128x128": (128, 128), "1x1": (1, 1), "13x7": (13, 7), "1x33": (1, 33), "33x1": (33, 1),
             "127x3": (127, 3), "321x2": (321, 2)}
    for size, (w, h) in sizes.items():
        pixels = checker(w, h)
        seeds.update(png_variants("check-" + size, pixels))
        seeds.update(bmp_variants("check-" + size, pixels))
    # Pictures with a side of 0 pixels: SDL_image refuses some, others load as empty surfaces.
    seeds["empty-0x5-24.bmp"] = bmp(0, 5, 24, b"")
    seeds["empty-5x0-24.bmp"] = bmp(5, 0, 24, b"")
    seeds["empty-0x0-8.bmp"] = bmp(0, 0, 8, b"", [(1, 2, 3)])
    seeds["empty-0x4.png"] = png(0, 4, 2, 8, [b""] * 4)
    seeds["not-a-picture"] = b"BM\x00\x00 not really"
    out = {}
    for variant, (name, data) in enumerate(sorted(seeds.items())):
        out[name] = sprite_records(variant) + data
    return out


def wav_header(tag, channels, rate, bits, data):
    frame = max(1, channels * max(1, bits // 8))
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * frame, frame, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sound_variants():
    seeds = {}
    tone = SOUNDS.sweep(0.02, 440, 880, 8000)
    writers = {"wav": SOUNDS.write_wav, "aiff": SOUNDS.write_aiff, "8svx": SOUNDS.write_8svx,
               "voc": SOUNDS.write_voc}
    with tempfile.TemporaryDirectory() as work:
        for rate in (2000, 8000, 11025, 22050, 48000):
            samples = SOUNDS.sweep(0.02, 440, 880, rate)
            for kind, write in writers.items():
                if kind == "voc" and not 4000 <= rate <= 40000:
                    continue  # beyond what a VOC time constant gives
                path = os.path.join(work, "seed")
                write(path, samples, rate)
                with open(path, "rb") as f:
                    seeds["tone-%d.%s" % (rate, kind)] = f.read()
    pcm8 = bytes(s + 128 for s in SOUNDS.pcm8_signed(tone))
    seeds["wav-8-mono.wav"] = wav_header(1, 1, 8000, 8, pcm8)
    seeds["wav-8-stereo.wav"] = wav_header(1, 2, 8000, 8, pcm8)
    seeds["wav-16-stereo-44100.wav"] = wav_header(1, 2, 44100, 16, pcm8 * 2)
    seeds["wav-ima-adpcm.wav"] = wav_header(0x11, 1, 8000, 4, pcm8)
    seeds["wav-ms-adpcm.wav"] = wav_header(2, 1, 8000, 4, pcm8)
    seeds["wav-float.wav"] = wav_header(3, 1, 8000, 32, pcm8)
    seeds["wav-24.wav"] = wav_header(1, 1, 8000, 24, pcm8)
    seeds["wav-192000.wav"] = wav_header(1, 1, 192000, 8, pcm8)
    seeds["wav-1999.wav"] = wav_header(1, 1, 1999, 8, pcm8)
    seeds["wav-0-channels.wav"] = wav_header(1, 0, 8000, 8, pcm8)
    data = os.path.join(HERE, "..", "..", "data")
    for name in sorted(os.listdir(data)):
        if name.endswith(".ogg") and os.path.getsize(os.path.join(data, name)) < 65536:
            with open(os.path.join(data, name), "rb") as f:
                seeds[name] = f.read()
    return seeds


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip())
        return 2
    for folder, seeds in (("picture", picture_variants()), ("font", font_variants()), ("sound", sound_variants())):
        path = os.path.join(argv[0], folder)
        os.makedirs(path, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
