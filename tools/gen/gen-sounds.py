#!/usr/bin/env python3
"""Synthesises the sound list and every sound file it names into data/.

Effects come in each format the mixer decodes (RIFF WAVE, AIFF, 8SVX, Ogg Vorbis,
8-bit unsigned VOC); the music is one Ogg Vorbis tune and the same little tune as
ProTracker MOD, FastTracker XM and Scream Tracker S3M modules, written byte by byte.
Only the standard library is used, plus oggenc (vorbis-tools) for the Ogg files.

Usage: tools/gen/gen-sounds.py [output directory]   (default: data/ of the repository)
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
LOW_RATE = 11025

# ---------------------------------------------------------------- synthesis


def square(phase):
    return 1.0 if (phase % 1.0) < 0.5 else -1.0


def sweep(seconds, start_hz, end_hz, rate, wave_fn=square, volume=0.5):
    """A tone gliding from start_hz to end_hz with a short linear fade-out."""
    count = int(seconds * rate)
    phase = 0.0
    out = []
    for i in range(count):
        t = i / count
        hz = start_hz + (end_hz - start_hz) * t
        phase += hz / rate
        fade = min(1.0, (count - i) / (0.2 * count))
        out.append(volume * fade * wave_fn(phase))
    return out


def tones(parts, rate, wave_fn=square, volume=0.5):
    """Consecutive fixed tones: parts is a list of (hz, seconds)."""
    out = []
    phase = 0.0
    for hz, seconds in parts:
        count = int(seconds * rate)
        for i in range(count):
            phase += hz / rate
            fade = min(1.0, (count - i) / (0.1 * rate), i / (0.002 * rate) if i else 0.0)
            out.append(volume * fade * wave_fn(phase))
    return out


def noise_burst(seconds, rate, seed, volume=0.8, low_pass=0.35):
    """White noise through a one-pole low pass, decaying exponentially."""
    rng = random.Random(seed)
    count = int(seconds * rate)
    out = []
    state = 0.0
    for i in range(count):
        state += low_pass * (rng.uniform(-1.0, 1.0) - state)
        out.append(volume * math.exp(-5.0 * i / count) * state * 2.0)
    return out


def clamp(x):
    return max(-1.0, min(1.0, x))


def pcm16(samples):
    return [int(round(clamp(s) * 32767)) for s in samples]


def pcm8_signed(samples):
    return [int(round(clamp(s) * 127)) for s in samples]


# ---------------------------------------------------------------- effect file formats


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *pcm16(samples)))


def ieee_extended(value):
    """An 80-bit IEEE extended float, as AIFF stores its sample rate (positive integers only)."""
    exponent = value.bit_length() - 1
    mantissa = value << (63 - exponent)
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def write_aiff(path, samples, rate):
    data = struct.pack(">%dh" % len(samples), *pcm16(samples))
    comm = struct.pack(">hLh", 1, len(samples), 16) + ieee_extended(rate)
    ssnd = struct.pack(">LL", 0, 0) + data
    body = b"AIFF" + b"COMM" + struct.pack(">L", len(comm)) + comm
    body += b"SSND" + struct.pack(">L", len(ssnd)) + ssnd
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">L", len(body)) + body)


def write_8svx(path, samples, rate):
    data = struct.pack("%db" % len(samples), *pcm8_signed(samples))
    # one-shot samples, repeat samples, samples per cycle, rate, octaves, no compression, volume 1.0
    vhdr = struct.pack(">LLLHBBL", len(data), 0, 0, rate, 1, 0, 0x10000)
    body = b"8SVX" + b"VHDR" + struct.pack(">L", len(vhdr)) + vhdr
    body += b"BODY" + struct.pack(">L", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">L", len(body)) + body)


def write_voc(path, samples, rate):
    """Creative Voice File, one block of 8-bit unsigned samples."""
    data = bytes(s + 128 for s in pcm8_signed(samples))
    version = 0x010A
    header = b"Creative Voice File\x1a" + struct.pack("<HHH", 26, version, (~version + 0x1234) & 0xFFFF)
    time_constant = 256 - round(1000000 / rate)
    size = len(data) + 2
    block = bytes([1]) + struct.pack("<L", size)[:3] + bytes([time_constant, 0]) + data
    with open(path, "wb") as f:
        f.write(header + block + b"\0")


def write_ogg(path, samples, rate, quality):
    if shutil.which("oggenc") is None:
        here = os.path.dirname(os.path.abspath(__file__))
        subprocess.run(["bash", os.path.join(here, "..", "apt", "install-deps.sh"), "vorbis-tools"], check=True)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.wav")
        write_wav(source, samples, rate)
        # A fixed stream serial keeps the output the same from run to run.
        subprocess.run(["oggenc", "-Q", "--serial", "1", "-q", str(quality), "-o", path, source], check=True)


# ---------------------------------------------------------------- the tune

# One bar per line: (semitones above C of the lowest octave, or None for a rest).
MELODY = [0, None, 4, None, 7, None, 12, None, 11, None, 7, None, 4, None, 7, None,
          5, None, 9, None, 12, None, 17, None, 16, None, 12, None, 9, None, 5, None]
BASS = [0, None, None, None, 0, None, None, None, 5, None, None, None, 7, None, None, None]
ROWS = 64

# ProTracker periods for C-1 .. B-3 (finetune 0).
AMIGA_PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def tune_rows():
    """(lead semitone or None, bass semitone or None) for each of the 64 rows."""
    rows = []
    for row in range(ROWS):
        lead = MELODY[row % len(MELODY)]
        bass = BASS[row % len(BASS)]
        rows.append((lead, bass))
    return rows


def tune_audio(rate):
    """The same tune rendered as audio, for the Ogg Vorbis music (two bars, about 2 s)."""
    row_seconds = 0.06
    lead_phase = bass_phase = 0.0
    out = []
    lead_hz = bass_hz = 0.0
    for lead, bass in tune_rows()[:32]:
        if lead is not None:
            lead_hz = 261.63 * 2 ** (lead / 12)
        if bass is not None:
            bass_hz = 130.81 * 2 ** (bass / 12)
        for i in range(int(row_seconds * rate)):
            lead_phase += lead_hz / rate
            bass_phase += bass_hz / rate
            out.append(0.3 * square(lead_phase) + 0.25 * (2 * abs(2 * (bass_phase % 1.0) - 1) - 1))
    fade = int(0.05 * rate)
    for i in range(fade):
        out[-1 - i] *= i / fade
    return out


# Two single-cycle instruments: a square lead and a triangle bass, 32 signed bytes each.
SQUARE_CYCLE = [96 if i < 16 else -96 for i in range(32)]
TRIANGLE_CYCLE = [int(round(120 * (1 - abs(2 * ((i + 8) % 32) / 32 - 1) * 2))) for i in range(32)]


def signed_bytes(values):
    return struct.pack("%db" % len(values), *values)


def padded(text, size):
    raw = text.encode("ascii")
    return raw[:size] + b"\0" * (size - len(raw[:size]))


def write_mod(path):
    """ProTracker M.K. module: 4 channels, one pattern, two looping samples."""
    out = bytearray(padded("sprite base tune", 20))
    samples = [("square lead", SQUARE_CYCLE), ("triangle bass", TRIANGLE_CYCLE)]
    for index in range(31):
        if index < len(samples):
            name, cycle = samples[index]
            words = len(cycle) // 2
            out += padded(name, 22) + struct.pack(">HBBHH", words, 0, 48, 0, words)
        else:
            out += padded("", 22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([1, 127]) + bytes(128) + b"M.K."
    for lead, bass in tune_rows():
        for channel in range(4):
            note = lead if channel == 0 else bass if channel == 1 else None
            sample = channel + 1 if note is not None else 0
            # The lead plays an octave up from the bass.
            period = AMIGA_PERIODS[note + (12 if channel == 0 else 0)] if note is not None else 0
            out += bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, (sample & 0x0F) << 4, 0])
    for _, cycle in samples:
        out += signed_bytes(cycle)
    with open(path, "wb") as f:
        f.write(out)


def write_xm(path):
    """FastTracker II module: 2 channels, one packed pattern, two instruments of one sample."""
    order = bytes([0]) + bytes(255)
    header = struct.pack("<LHHHHHHHH", 276, 1, 0, 2, 1, 2, 1, 6, 125) + order
    out = bytearray(b"Extended Module: " + padded("sprite base tune", 20) + b"\x1a"
                    + padded("gen-sounds", 20) + struct.pack("<H", 0x0104) + header)
    packed = bytearray()
    for lead, bass in tune_rows():
        for channel, note in enumerate((lead, bass)):
            if note is None:
                packed.append(0x80)  # an empty cell
            else:
                # XM note 1 is C-0; the lead starts at C-4, the bass at C-3.
                packed += bytes([0x80 | 0x03, 1 + note + (48 if channel == 0 else 36), channel + 1])
    out += struct.pack("<LBHH", 9, 0, ROWS, len(packed)) + packed
    for name, cycle in (("square lead", SQUARE_CYCLE), ("triangle bass", TRIANGLE_CYCLE)):
        instrument = padded(name, 22) + bytes([0]) + struct.pack("<H", 1)
        instrument += struct.pack("<L", 40) + bytes(96)          # sample header size, keymap
        instrument += bytes(48) + bytes(48)                      # volume and panning envelopes
        instrument += bytes(14) + struct.pack("<H", 0) + bytes(22)  # envelope settings, fadeout, reserved
        out += struct.pack("<L", 4 + len(instrument)) + instrument
        # Loop over the whole cycle: at C-4 the 32-sample cycle sounds as middle C.
        out += struct.pack("<LLLBbBBbB", len(cycle), 0, len(cycle), 48, 0, 1, 128, 0, 0)
        out += padded(name, 22)
        previous = 0
        deltas = []
        for value in cycle:
            deltas.append(((value - previous + 128) % 256) - 128)
            previous = value
        out += signed_bytes(deltas)
    with open(path, "wb") as f:
        f.write(out)


def write_s3m(path):
    """Scream Tracker 3 module: 2 channels, one pattern, two looping unsigned samples."""
    order_count, instrument_count, pattern_count = 2, 2, 1
    header = bytearray(padded("sprite base tune", 28) + bytes([0x1A, 16, 0, 0]))
    header += struct.pack("<HHHHHH", order_count, instrument_count, pattern_count, 0, 0x1320, 2)
    header += b"SCRM" + bytes([64, 6, 125, 0xB0, 0, 0]) + bytes(8) + struct.pack("<H", 0)
    header += bytes([0, 8]) + bytes([255] * 30)  # channel 1 left, channel 2 right, the rest unused
    orders = bytes([0, 255])
    table_end = len(header) + len(orders) + 2 * instrument_count + 2 * pattern_count

    def paragraph(offset):
        return (offset + 15) // 16

    instrument_start = paragraph(table_end) * 16
    pattern_start = instrument_start + 80 * instrument_count
    pattern = bytearray()
    for lead, bass in tune_rows():
        for channel, note in enumerate((lead, bass)):
            if note is not None:
                octave = (4 if channel == 0 else 3) + note // 12
                pattern += bytes([0x20 | channel, (octave << 4) | (note % 12), channel + 1])
        pattern.append(0)  # end of row
    pattern = struct.pack("<H", len(pattern) + 2) + pattern
    sample_start = paragraph(pattern_start + len(pattern)) * 16

    instruments = bytearray()
    sample_data = bytearray()
    for index, (name, cycle) in enumerate((("square lead", SQUARE_CYCLE), ("triangle bass", TRIANGLE_CYCLE))):
        offset = paragraph(sample_start + len(sample_data))
        instruments += bytes([1]) + padded("", 12) + bytes([offset >> 16]) + struct.pack("<H", offset & 0xFFFF)
        # Loop over the whole cycle: at C-4 the 32-sample cycle sounds as middle C.
        instruments += struct.pack("<LLLBBBBL", len(cycle), 0, len(cycle), 48, 0, 0, 1, 8363)
        instruments += bytes(12) + padded(name, 28) + b"SCRS"
        data = bytes((v + 128) & 0xFF for v in cycle)
        sample_data += data + bytes((16 - len(data) % 16) % 16)

    out = bytearray(header + orders)
    out += struct.pack("<HH", paragraph(instrument_start), paragraph(instrument_start + 80))
    out += struct.pack("<H", paragraph(pattern_start))
    out += bytes(instrument_start - len(out)) + instruments
    out += pattern + bytes(sample_start - pattern_start - len(pattern)) + sample_data
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------- the list

LIST = """\
# Sound list of the sprite framework's test program.
#
# One entry a line: M (music) or S (sound effect), the slot as three digits
# (music 000-031, effects 000-063), one separator character, then the file name
# up to the end of the line. Effects are loaded when the list is read; music is
# only loaded when its slot is played. Other lines, like these, are ignored.

# Music: the same short tune as Ogg Vorbis and as three tracker modules.
M000 title.ogg
M001 tune.mod
M002 tune.xm
M003 tune.s3m

# Sound effects, one in each format the mixer decodes.
S000 jump.wav
S001 coin.aiff
S002 explosion.8svx
S003 select.ogg
S004 hit.voc
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data")
    os.makedirs(out_dir, exist_ok=True)

    def at(name):
        return os.path.join(out_dir, name)

    write_wav(at("jump.wav"), sweep(0.15, 300, 900, RATE), RATE)
    write_aiff(at("coin.aiff"), tones([(988, 0.06), (1319, 0.14)], RATE), RATE)
    write_8svx(at("explosion.8svx"), noise_burst(0.4, LOW_RATE, seed=7), LOW_RATE)
    write_ogg(at("select.ogg"), tones([(660, 0.05), (880, 0.07)], RATE, volume=0.4), RATE, quality=0)
    write_voc(at("hit.voc"), noise_burst(0.12, LOW_RATE, seed=3, low_pass=0.15), LOW_RATE)
    write_ogg(at("title.ogg"), tune_audio(RATE), RATE, quality=0)
    write_mod(at("tune.mod"))
    write_xm(at("tune.xm"))
    write_s3m(at("tune.s3m"))
    with open(at("sounddat.lst"), "w", newline="\n") as f:
        f.write(LIST)


if __name__ == "__main__":
    main()
