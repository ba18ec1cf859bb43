#!/usr/bin/env python3
"""Compares two recordings of SDL's disk audio driver (signed 16-bit little-endian stereo).

  compare_pcm.py A.raw B.raw exact      the same samples
  compare_pcm.py A.raw B.raw lsb        each sample within 1 of the other's (a fixed-point
                                        decoder against a floating-point one); prints the SNR
Silence at both ends is left out (when the device started or stopped is not the sound's), the
sound must not be silent, and the two must last as long. Exit 0 when they match, 1 otherwise.
"""

import math
import struct
import sys

# Frames that must sound in each recording: a decoder that gave nothing fails.
MIN_SOUNDING = 1000
# The fixed-point decoder's first and last sounding samples may round to silence.
MAX_SHIFT = 16


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data[: len(data) - len(data) % 4]
    return struct.unpack("<%dh" % (len(data) // 2), data)


def trimmed(values):
    first = 0
    while first < len(values) and values[first] == 0:
        first += 1
    last = len(values)
    while last > first and values[last - 1] == 0:
        last -= 1
    first -= first % 2  # whole frames, left channel first
    return values[first:last + (last - first) % 2]


def main(argv):
    if len(argv) != 4 or argv[3] not in ("exact", "lsb"):
        print(__doc__, file=sys.stderr)
        return 2
    a, b = trimmed(samples(argv[1])), trimmed(samples(argv[2]))
    for name, v in ((argv[1], a), (argv[2], b)):
        sounding = sum(1 for x in v[0::2] if x != 0)
        if sounding < MIN_SOUNDING:
            print("FAIL: %s: %d sounding frames" % (name, sounding))
            return 1
    if argv[3] == "exact":
        if a != b:
            diff = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            print("FAIL: %d and %d samples, first difference at sample %d" % (len(a), len(b), diff))
            return 1
        print("same %d frames" % (len(a) // 2))
        return 0
    best = None
    for shift in range(-MAX_SHIFT, MAX_SHIFT + 1, 2):
        x, y = (a[shift:], b) if shift >= 0 else (a, b[-shift:])
        n = min(len(x), len(y))
        if abs(len(x) - len(y)) > MAX_SHIFT or n == 0:
            continue
        worst = max(abs(x[i] - y[i]) for i in range(n))
        if best is None or worst < best[0]:
            best = (worst, shift, x[:n], y[:n])
    if best is None or best[0] > 1:
        print("FAIL: samples differ by %s (more than 1)" % (best[0] if best else "length"))
        return 1
    worst, shift, x, y = best
    signal = sum(v * v for v in y)
    noise = sum((x[i] - y[i]) ** 2 for i in range(len(x)))
    snr = "inf" if noise == 0 else "%.1f" % (10 * math.log10(signal / noise))
    print("within 1 LSB over %d frames, SNR %s dB" % (len(x) // 2, snr))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
