#!/usr/bin/env bash
# The program binary run headless: it keeps running with no events, ends with status 0
# on SIGTERM, writes a file only when SPRITEFW_SAVE_FRAME asks, and reports a failed SDL
# start with its one message and status 255.
# SDL_VIDEODRIVER is always set: left unset, SDL 1.2 picks a text-mode driver on its own.
set -u

: "${PROGRAM:?PROGRAM must name the program binary}"
DATA_DIR=${DATA_DIR:-}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d -t spritetest-run-XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program reads its data from the working directory; give it a private copy.
run_dir="$work/run"
mkdir -p "$run_dir"
if [ -n "$DATA_DIR" ] && [ -d "$DATA_DIR" ]; then
  cp -R "$DATA_DIR/." "$run_dir/"
  echo "running with the data files of $DATA_DIR"
else
  echo "no data directory: running in an empty directory"
fi

(cd "$run_dir" && find . | sort) >"$work/files-before"

# 1. No events for about a second: still running; SIGTERM then ends it with status 0.
(
  cd "$run_dir" &&
  exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$PROGRAM" >"$work/stdout" 2>"$work/stderr"
) &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  # Bounded wait: the quit must arrive within a few frames, not hang.
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end within 5 s of SIGTERM"
  else
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status after SIGTERM was $status, expected 0"
  fi
else
  wait "$pid"
  fail "the program ended by itself within a second (status $?)"
  sed 's/^/  stderr: /' "$work/stderr" >&2
fi
pid=
# With the dummy audio driver the mixer opens, so the program writes nothing at all.
if [ -s "$work/stdout" ]; then
  fail "unexpected standard output:"
  sed 's/^/  stdout: /' "$work/stdout" >&2
fi
# Nothing written into the working directory either.
(cd "$run_dir" && find . | sort) >"$work/files-after"
if ! cmp -s "$work/files-before" "$work/files-after"; then
  fail "the program created files in its working directory:"
  diff "$work/files-before" "$work/files-after" | sed 's/^/  /' >&2
fi

# 2. With SPRITEFW_SAVE_FRAME the program writes that frame, and only that file.
save_dir="$work/save"
mkdir -p "$save_dir"
cp -R "$run_dir/." "$save_dir/"
(
  cd "$save_dir" &&
  exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPRITEFW_SAVE_FRAME=3:frame3.bmp "$PROGRAM" >/dev/null 2>&1
) &
pid=$!
for _ in $(seq 1 100); do
  [ -s "$save_dir/frame3.bmp" ] && break
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
if [ "$(head -c 2 "$save_dir/frame3.bmp" 2>/dev/null)" != BM ]; then
  fail "SPRITEFW_SAVE_FRAME=3:frame3.bmp wrote no BMP"
fi
(cd "$save_dir" && find . | sort) >"$work/files-saved"
if [ "$(diff "$work/files-before" "$work/files-saved" | grep -c '^>')" -ne 1 ]; then
  fail "SPRITEFW_SAVE_FRAME wrote other files than frame3.bmp:"
  diff "$work/files-before" "$work/files-saved" | sed 's/^/  /' >&2
fi

# 3. An unknown video driver: SDL cannot start.
(
  cd "$run_dir" &&
  exec env SDL_VIDEODRIVER=nosuch SDL_AUDIODRIVER=dummy "$PROGRAM" >"$work/stdout2" 2>"$work/stderr2"
)
status=$?
[ "$status" -eq 255 ] || fail "exit status with an unknown video driver was $status, expected 255"
printf 'SDL initialize error.\n' >"$work/expected2"
if ! cmp -s "$work/expected2" "$work/stdout2"; then
  fail "standard output with an unknown video driver was not exactly the message:"
  od -c "$work/stdout2" | sed 's/^/  /' >&2
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
