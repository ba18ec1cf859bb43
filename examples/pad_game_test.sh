#!/usr/bin/env bash
# pad_game's own headless test, as a game's ctest runs it (no display, no keyboard, no
# timing): the frame loop in fixed steps on a virtual clock, pad bits from a script, a quit
# after 50 frames, a hash of every frame and one frame saved by its step.
#   pad_game_test.sh GAME DATA_DIR
# Checks the game's own summary, the player's place in the saved frame, that frame's pixels
# against its line in the hash file, that a second run gives the same hashes, that the jump's
# effect is heard after the press, and that a missing script, a bad line and a step beyond the
# run each stop the game with one line.
set -euo pipefail
game=${1:?usage: pad_game_test.sh GAME DATA_DIR}
data=${2:?usage: pad_game_test.sh GAME DATA_DIR}
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to read the saved frame"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$data"/. "$work"/
cd "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Right from step 2 to 21 (20 steps of 2 pixels), down with the first button from 22 to 31,
# nothing, then the button alone at step 40: the player ends at 60,140 after 2 jumps.
cat >pads.txt <<'SCRIPT'
# STEP PAD0 [PAD1]: held from that logic step until the next line
2   PAD_RIGHT
22  PAD_DOWN|PAD_BUTTON1
32  0
40  0x10      # PAD_BUTTON1 in hex
41  0
SCRIPT

run() { # run NAME [VAR=VALUE...]: the game headless; its status, output and errors in NAME.*
  local name=$1 status=0
  shift
  env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPRITEFW_FIXED_STEP=1 SPRITEFW_QUIT_AFTER=50 "$@" \
    timeout 60 "$game" >"$name.out" 2>"$name.err" || status=$?
  echo "$status" >"$name.status"
}

run first SPRITEFW_INPUT_SCRIPT=pads.txt SPRITEFW_FRAME_HASHES=first.hashes SPRITEFW_SAVE_FRAME=30:step30.bmp
[ "$(cat first.status)" = 0 ] || fail "exit status $(cat first.status): $(cat first.err)"
summary=$(cat first.out)
[ "$summary" = "pad_game: 50 frames, player at 60,140, 2 jumps" ] || fail "summary '$summary'"
[ ! -s first.err ] || fail "standard error: $(cat first.err)"
# One line a frame, by step: the fixed step runs one logic step a frame.
awk '{ print $1 }' first.hashes >steps.txt
seq 1 50 | cmp -s - steps.txt || fail "the hash file's steps are not 1 to 50: $(head -c 200 first.hashes)"

# The frame of step 30 as SDL wrote it: the player's red corner at 60,138 (right 20 steps,
# down 9), and its pixels hash as the hash file's line for step 30 says.
python3 - step30.bmp "$(awk '$1 == 30 { print $2 }' first.hashes)" <<'PY' || fail "the frame of step 30"
import struct, sys
bmp = open(sys.argv[1], 'rb').read()
offset, = struct.unpack_from('<I', bmp, 10)
width, height, _, bits = struct.unpack_from('<iiHH', bmp, 18)
assert (width, abs(height)) == (320, 240) and bits in (16, 24, 32), (width, height, bits)
size = bits // 8
stride = (width * size + 3) & ~3
def pixel(x, y):  # as RGB565, whatever depth SDL wrote
    row = y if height < 0 else abs(height) - 1 - y
    at = offset + row * stride + x * size
    if size == 2:
        return struct.unpack_from('<H', bmp, at)[0]
    b, g, r = bmp[at], bmp[at + 1], bmp[at + 2]
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
RED = 0xe904
for x, y, want in ((60, 138, RED), (75, 153, RED), (59, 138, 0), (60, 137, 0)):
    assert pixel(x, y) == want, (x, y, hex(pixel(x, y)), hex(want))
h = 14695981039346656037
for y in range(240):
    for x in range(320):
        p = pixel(x, y)
        h = ((h ^ (p & 0xff)) * 1099511628211) & 0xffffffffffffffff
        h = ((h ^ (p >> 8)) * 1099511628211) & 0xffffffffffffffff
assert '%016x' % h == sys.argv[2], ('%016x' % h, sys.argv[2])
PY

# The same script again gives the same frames; without it the frames part from step 2 on.
run again SPRITEFW_INPUT_SCRIPT=pads.txt SPRITEFW_FRAME_HASHES=again.hashes
cmp -s first.hashes again.hashes || fail "a second run of the same script gave other frames"
run still SPRITEFW_FRAME_HASHES=still.hashes
[ "$(head -1 still.hashes)" = "$(head -1 first.hashes)" ] || fail "step 1 differs without the script"
[ "$(sed -n 2p still.hashes)" != "$(sed -n 2p first.hashes)" ] || fail "step 2 is the same without the script"

# The effect heard: the button alone at step 60 of the paced loop (real time, so that the
# sound is mixed while the game runs), the output through SDL's disk audio driver (named as
# SDL 1.2 and 2 read it, and as SDL 3 does). Player at rest, one jump, and the file silent
# for the first quarter second at least, then loud for about the effect's length, then
# silent again to the end.
printf '60 PAD_BUTTON1\n61 0\n' >press.txt
run sound SPRITEFW_FIXED_STEP=0 SPRITEFW_QUIT_AFTER=120 SPRITEFW_INPUT_SCRIPT=press.txt \
  SDL_AUDIODRIVER=disk SDL_AUDIO_DRIVER=disk SDL_DISKAUDIOFILE=sound.raw SDL_AUDIO_DISK_OUTPUT_FILE=sound.raw \
  SDL_DISKAUDIODELAY=46
[ "$(cat sound.status)" = 0 ] || fail "sound: exit status $(cat sound.status): $(cat sound.err)"
[ "$(cat sound.out)" = "pad_game: 120 frames, player at 20,120, 1 jumps" ] || fail "sound: summary '$(cat sound.out)'"
python3 - sound.raw jump.wav <<'PY' || fail "sound: the effect was not heard once after the press"
import os, struct, sys, wave
data = open(sys.argv[1], 'rb').read() if os.path.exists(sys.argv[1]) else b''
frames = len(data) // 4                     # signed 16-bit stereo
samples = struct.unpack('<%dh' % (2 * frames), data[:4 * frames])
effect = wave.open(sys.argv[2]).getnframes()
def check(ok, why):
    if not ok:
        sys.exit(why)
LOUD = 1000                                 # the effect's sweep peaks at half of full scale
loud = [i for i in range(frames) if max(abs(samples[2 * i]), abs(samples[2 * i + 1])) > LOUD]
# 22050 frames a second at least (an SDL over SDL 2 or 3 may write 44100 or 48000); the
# press came a second into a two-second run.
RATE = 22050
check(frames >= RATE, 'only %d frames of output' % frames)
check(loud, 'no sample above %d in %d frames' % (LOUD, frames))
check(loud[0] >= RATE // 4, 'loud at frame %d already, before the press' % loud[0])
length = loud[-1] - loud[0] + 1
check(effect // 2 <= length <= effect * 48000 // RATE * 5 // 4, 'loud for %d frames, the effect has %d' % (length, effect))
check(frames - loud[-1] > RATE // 10, 'still loud %d frames before the end' % (frames - loud[-1]))
print('heard: %d loud frames from frame %d of %d' % (length, loud[0], frames))
PY

# Bad scripts: one line naming the file and line, and a non-zero exit.
printf '2 PAD_RIGHT\n5 PAD_JUMP\n' >bad-name.txt
printf '3 PAD_UP\n3 0\n' >not-after.txt
printf '2 PAD_UP\n60 0\n' >beyond.txt
printf '1 PAD_UP 0 0\n' >three-pads.txt
bad() { # bad NAME SCRIPT EXPECTED_LINE
  run "$1" SPRITEFW_INPUT_SCRIPT="$2"
  local lines
  lines=$(grep -c '' "$1.err" || true)
  if [ "$(cat "$1.status")" = 0 ] || [ "$lines" != 1 ] || ! grep -qF "$3" "$1.err"; then
    fail "$1: status $(cat "$1.status"), said [$(cat "$1.err")], expected one line with [$3]"
  fi
}
bad missing gone.txt "gone.txt: cannot read the pad script"
bad bad-name bad-name.txt 'bad-name.txt:2: pad "PAD_JUMP"'
bad not-after not-after.txt "not-after.txt:2: step 3 does not come after step 3"
bad beyond beyond.txt "beyond.txt:2: step 60 is beyond the run"
bad three-pads three-pads.txt "three-pads.txt:1: give STEP PAD0 [PAD1]"

[ "$failures" -eq 0 ] && echo "pad_game: $summary; hashes by step, the saved frame, the effect and bad scripts as expected"
[ "$failures" -eq 0 ]
