#!/usr/bin/env bash
# The library fault the sound module works around, shown without the framework: over SDL 3
# (sdl12-compat over sdl2-compat), WAV music whose channels differ from the device's (mono)
# reads and writes past the mixer's conversion buffer; stereo WAV at the device's rate is
# clean. Run under valgrind so that the fault shows whether or not it crashes; then the sound
# module's music tests, WAV and AIFF music among them, under valgrind on the same stack must
# be clean. Skipped (77) unless the system's SDL 1.2 is sdl12-compat and an sdl2-compat
# library is at hand.
#   wav_music_fault.sh PROBE DATA_DIR SOUND_TESTS
# When mono WAV music plays cleanly the fault is gone: a note says so, and the module's own
# check still runs.
set -euo pipefail
probe=$1 data=$2 sound_tests=$3
command -v valgrind >/dev/null || { echo "valgrind missing"; exit 77; }
sdl=$(ldd "$probe" | awk '$1 == "libSDL-1.2.so.0" {print $3}')
case "$(readlink -f "$sdl")" in
  *.so.0.11.*) echo "classic SDL 1.2: SDL 3 is not under it"; exit 77 ;;
esac
compat=${SDL_DYNAMIC_API:-}
if [ -z "$compat" ]; then
  triplet=$(gcc -print-multiarch 2>/dev/null || true)
  for candidate in "/usr/lib/$triplet/sdl2-compat/libSDL2-2.0.so.0" /usr/lib/sdl2-compat/libSDL2-2.0.so.0; do
    [ -e "$candidate" ] && compat=$candidate && break
  done
fi
[ -n "$compat" ] && [ -e "$compat" ] || { echo "no sdl2-compat library (libsdl2-compat)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/jump.wav" "$work/mono.wav"
# The same sound as 16-bit stereo at 22,050 Hz: the device's format, nothing to convert.
python3 - "$work/mono.wav" "$work/stereo.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as src:
    assert src.getnchannels() == 1 and src.getsampwidth() == 2, "jump.wav is no longer mono 16-bit"
    rate, frames = src.getframerate(), src.readframes(src.getnframes())
with wave.open(sys.argv[2], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(b"".join(frames[i:i + 2] * 2 for i in range(0, len(frames), 2)))
PY

# Prints the probe's valgrind error count, or "crash" when it died of a signal.
run() {
  local status=0
  SDL_AUDIODRIVER=dummy SDL_DYNAMIC_API=$compat valgrind --error-exitcode=99 --log-file="$work/$1.log" \
    "$probe" "$work/$1.wav" >/dev/null 2>&1 || status=$?
  if grep -q "Process terminating with default action of signal" "$work/$1.log"; then
    echo crash
  else
    sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$work/$1.log" | tail -n 1
  fi
  [ "$status" -eq 0 ] || [ "$status" -eq 99 ] || [ "$status" -ge 128 ] || { cat "$work/$1.log" >&2; exit 1; }
}
stereo=$(run stereo)
mono=$(run mono)
echo "over SDL 3 ($compat): stereo WAV music: ${stereo} errors; mono WAV music: ${mono}"
grep -m 3 -E "Invalid (read|write)|at 0x|by 0x" "$work/mono.log" || true
# The stack must be otherwise sound, or the mono result says nothing.
[ "$stereo" = 0 ] || { cat "$work/stereo.log"; echo "FAIL: stereo WAV music is not clean either"; exit 1; }
if [ "$mono" = 0 ]; then
  # A fixed library must not fail the suite: the module's own check below still has to hold.
  echo "NOTE: mono WAV music now plays cleanly over SDL 3; the fault is gone, and the module's decoding of WAV music there can be reconsidered"
else
  echo "the library fault is there: mono WAV music is read and written out of bounds"
fi

# The framework's answer: its music, mono WAV played once and repeating included, is clean.
status=0
SDL_DYNAMIC_API=$compat valgrind --error-exitcode=99 --log-file="$work/module.log" "$sound_tests" \
  --gtest_filter='SoundTest.PlayMusicRepeatsAndPlayMusicOncePlaysOnce:SoundTest.EachMusicKindLoadsAndPlays' \
  >"$work/module.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/module.out" "$work/module.log"
  echo "FAIL: the sound module's music tests over SDL 3 under valgrind: status $status"
  exit 1
fi
echo "the sound module's music tests over SDL 3 pass under valgrind with no error"
