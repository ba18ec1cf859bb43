#!/usr/bin/env bash
# Every music and effect of DATA_DIR/sounddat.lst (Ogg, WAV, AIFF, VOC, 8SVX, MOD, XM, S3M)
# played through the system's SDL_mixer and through the bundle's (LEAN_DIR/lib) with SDL's disk
# audio driver, and the two recordings compared: the same samples, or within 1 LSB where the
# bundle's decodes Ogg with Tremor (its SNR printed). EMULATOR... runs the player (qemu for a
# cross build, with the sysroot as its library prefix).
#   same_sound.sh PLAYER DATA_DIR LEAN_DIR [EMULATOR...]
set -euo pipefail
player=$1 data=$2 lean=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$lean/.complete" ] || { echo "FAIL: $lean is no finished build of the bundle's SDL_mixer"; exit 1; }
tremor=$(awk '$1 == "tremor" {print $2}' "$lean/.complete")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 played=0

# play WHICH KIND FILE OUT: WHICH is system or lean; the player says which library it loaded.
play() {
  local which=$1 kind=$2 file=$3 out=$4 libpath=''
  shift 4
  [ "$which" = lean ] && libpath=$lean/lib
  if ! (cd "$data" && env LD_LIBRARY_PATH="$libpath" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out" \
          SDL_DISKAUDIODELAY=0 "$@" "$player" "$kind" "$file") 2>"$out.log" </dev/null; then
    echo "FAIL: $which: $file: $(tail -1 "$out.log")"
    return 1
  fi
  local loaded
  loaded=$(sed -n 's/^mix_play: library //p' "$out.log")
  case "$which:$loaded" in
    lean:"$lean"/lib/*) ;;
    lean:*) echo "FAIL: lean: $file: the player loaded '$loaded'"; return 1 ;;
    system:"$lean"/*) echo "FAIL: system: $file: the player loaded '$loaded'"; return 1 ;;
  esac
}

while read -r kind slot file; do
  [ "$kind" = M ] && what=music || what=effect
  a=$work/$slot-system.raw b=$work/$slot-lean.raw
  play system "$what" "$file" "$a" "$@" || { failures=$((failures + 1)); continue; }
  play lean "$what" "$file" "$b" "$@" || { failures=$((failures + 1)); continue; }
  mode=exact
  [ "$tremor" != no ] && [[ "$file" == *.ogg ]] && mode=lsb
  if result=$(python3 "$here/compare_pcm.py" "$a" "$b" "$mode"); then
    echo "ok: $file ($what): $result"
    played=$((played + 1))
  else
    echo "$result: $file ($what)"
    failures=$((failures + 1))
  fi
done < <(sed -n 's/^\([MS]\)\([0-9][0-9][0-9]\).\(.*\)$/\1 \2 \3/p' "$data/sounddat.lst")

# All eight formats the framework plays, so that a shortened list is noticed.
for ext in ogg wav aiff voc 8svx mod xm s3m; do
  grep -Eq "^[MS][0-9]{3}.*\.$ext\$" "$data/sounddat.lst" || { echo "FAIL: sounddat.lst has no .$ext"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] && echo "ok: $played sounds the same through both libraries"
exit $(( failures > 0 ))
