#!/usr/bin/env python3
"""Checks what SDL's disk audio driver wrote (signed 16-bit little-endian stereo).

  check_disk_audio.py OUT.raw silent
      every sample is zero (no effect was played)
  check_disk_audio.py OUT.raw EFFECT.wav MIN_SILENT_SECONDS
      the output is silent for at least MIN_SILENT_SECONDS, then holds the effect's
      samples (a mono 16-bit WAVE at the output rate, heard on both channels), then is
      silent again to the end: the effect reached the output once, and only after the press.
      An SDL 1.2 over SDL 2 may write the file at the device's own rate (44100 or 48000 Hz)
      and resample into it; then the sound must last the effect's time at that rate and
      follow its waveform (correlation), as exact samples cannot be asked for.
"""

import struct
import sys
import wave

RATE = 22050
# Format conversions of the mixer (SDL 2-based SDL 1.2 goes through floats) may round.
TOLERANCE = 2


def frames(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data[: len(data) - len(data) % 4]
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    return list(zip(values[0::2], values[1::2]))


def first_sound(out, start=0):
    for i in range(start, len(out)):
        if out[i] != (0, 0):
            return i
    return None


def main(argv):
    out = frames(argv[1])
    if len(out) < RATE // 2:
        print("FAIL: only %d frames of output" % len(out))
        return 1
    if argv[2] == "silent":
        at = first_sound(out)
        if at is not None:
            print("FAIL: sound at %.3f s of %d frames, but nothing was played" % (at / RATE, len(out)))
            return 1
        print("ok: %d frames, all silent" % len(out))
        return 0

    with wave.open(argv[2]) as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == RATE
        effect = struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
    min_silent = float(argv[3])
    start = first_sound(out)
    lead = next(i for i, v in enumerate(effect) if v != 0)
    if start is None:
        print("FAIL: %d frames, all silent: the effect never reached the output" % len(out))
        return 1
    start -= lead
    last = max(i for i in range(len(out)) if out[i] != (0, 0))
    ratio = (last - start + 1) / len(effect)
    resampled = [rate for rate in (44100, 48000) if abs(ratio - rate / RATE) < 0.02 * rate / RATE]
    if resampled:
        return check_resampled(out, effect, start, resampled[0], min_silent)
    if start < min_silent * RATE:
        print("FAIL: sound already at %.3f s, before the press (at least %.3f s expected)" % (start / RATE, min_silent))
        return 1
    if start + len(effect) > len(out):
        print("FAIL: the output ends %d frames into the effect" % (len(out) - start))
        return 1
    for i, want in enumerate(effect):
        left, right = out[start + i]
        if abs(left - want) > TOLERANCE or abs(right - want) > TOLERANCE:
            print("FAIL: frame %d of the effect is (%d, %d), the file has %d" % (i, left, right, want))
            return 1
    after = first_sound(out, start + len(effect))
    if after is not None:
        print("FAIL: more sound at %.3f s, after the effect ended" % (after / RATE))
        return 1
    print("ok: silent for %.3f s, then the effect's %d frames, then silence to %.3f s"
          % (start / RATE, len(effect), len(out) / RATE))
    return 0


def check_resampled(out, effect, start, rate, min_silent):
    step = rate / RATE
    if start < min_silent * rate:
        print("FAIL: sound already at %.3f s, before the press (at least %.3f s expected)" % (start / rate, min_silent))
        return 1
    # The resampler's filter rings ahead of the sound, so its start is searched for nearby.
    corr = 0.0
    for shift in range(0, 64):
        got = [out[min(len(out) - 1, start + shift + int(round(i * step)))] for i in range(len(effect))]
        if any(left != right for left, right in got):
            print("FAIL: the two channels differ")
            return 1
        a = [left for left, _ in got]
        mean_a, mean_b = sum(a) / len(a), sum(effect) / len(effect)
        cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, effect))
        var_a = sum((x - mean_a) ** 2 for x in a)
        var_b = sum((y - mean_b) ** 2 for y in effect)
        if var_a > 0 and var_b > 0:
            corr = max(corr, cov / (var_a * var_b) ** 0.5)
    if corr < 0.9:
        print("FAIL: the sound at %.3f s does not follow the effect (correlation %.3f)" % (start / rate, corr))
        return 1
    print("ok: written at %d Hz: silent for %.3f s, then the effect resampled (correlation %.3f), then silence"
          % (rate, start / rate, corr))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
