#!/usr/bin/env bash
# launch.sh of a bundle, run by sh with a stand-in game: a copy of the host's dash (a real
# program the loader can start) that runs a script from data/, prints what it got and starts a
# child that prints what it got. In folders of every kind of name (spaces, ':', ';', '$ORIGIN',
# '$LIB', a leading dash), through a link to launch.sh, with CDPATH naming a folder of the same
# name, and read-only: the game runs in data/ with the arguments as given, its libraries from
# the bundle's lib/ (a copy of the C library there, seen in its memory map) and the caller's
# library path after it, its child with the system's libraries and the caller's path as it
# was, no empty element on PATH; output and errors in log.txt (elsewhere when the folder is
# read-only, said in one line); the game's status returned. A missing or non-executable game
# and a missing loader give a line in log.txt and status 127.
#   launch_script_cases.sh LAUNCH_SH_IN
set -uo pipefail
template=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dash=$(command -v dash) || { echo "no dash here; skipped"; exit 77; }
loader=$(readelf -l "$dash" 2>/dev/null | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
libc=$(ldd "$dash" | awk '$1 == "libc.so.6" {print $3}')
[ -x "$loader" ] && [ -f "$libc" ] || { echo "no loader or C library of $dash found; skipped"; exit 77; }

# make_bundle DIR: a bundle folder with the stand-in game and a copy of the C library in lib/.
make_bundle() {
  mkdir -p "$1/data" "$1/lib"
  sed -e 's/@NAME@/game/g' -e "s|@LOADER@|$loader|g" -e 's/@SDL12@/no/g' "$template" > "$1/launch.sh"
  cp "$dash" "$1/game"
  cp "$libc" "$1/lib/"
  cat > "$1/data/probe.sh" <<'PROBE'
echo "cwd=$(pwd)"
echo "path=${LD_LIBRARY_PATH-unset}"
echo "PATH=$PATH"
maps() { awk '/libc\.so/ { for (i = 1; i <= 5; i++) sub(/^[^ ]+ +/, ""); print; exit }' "/proc/$1/maps"; }
echo "libc=$(maps $$)"
for a in "$@"; do echo "arg=[$a]"; done
/bin/sh -c 'echo "child path=${LD_LIBRARY_PATH-unset}"; echo "child libc=$(awk '\''/libc\.so/ { print $NF; exit }'\'' /proc/$$/maps)"'
echo "to stderr" >&2
exit 3
PROBE
}

# check NAME BUNDLE LOG CALLER_PATH: the log of a run with the arguments "two words" "" '$HOME'.
check() {
  local name=$1 bundle=$2 log=$3 caller=$4 got
  got=$(cat "$log" 2>&1)
  local expected="cwd=$bundle/data
path=$caller
PATH=/usr/local/bin:/usr/bin:/bin
libc=$bundle/lib/$(basename "$libc")
arg=[two words]
arg=[]
arg=[\$HOME]
child path=$caller
child libc=$(readlink -f "$libc")
to stderr"
  if [ "$got" != "$expected" ]; then
    fail "$name: log: $(diff <(echo "$expected") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
    return 1
  fi
}

mkdir "$work/elsewhere" "$work/decoy"
args=(./probe.sh "two words" "" '$HOME')
paths="PATH=/usr/local/bin::/usr/bin:/bin:"
# name | folder of the bundle (under the work folder) | how it is started: from (the folder
# sh runs in) and the script named | LD_LIBRARY_PATH given ("-" unset) | what the game sees
cases=(
  "spaces|SD card/my games/game|elsewhere|@/launch.sh|/usr/lib/extra|/usr/lib/extra"
  "colon|a:b/game|elsewhere|@/launch.sh|-|unset"
  "semicolon|a;b/game|elsewhere|@/launch.sh|/usr/lib/extra|/usr/lib/extra"
  "ORIGIN token|x\$ORIGIN/game|elsewhere|@/launch.sh|-|unset"
  "LIB token|x\${LIB}y/game|elsewhere|@/launch.sh|-|unset"
  "leading dash|-dash|.|-dash/launch.sh|-|unset"
  "relative with CDPATH decoy|cd/game|cd|game/launch.sh|-|unset"
  "link to launch.sh|linked/game|elsewhere|../start.sh|-|unset"
  "empty elements in the library path|empty/game|elsewhere|@/launch.sh|:/usr/lib/extra::|/usr/lib/extra"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name folder from script ldpath seen <<<"$entry"
  bundle=$work/$folder
  make_bundle "$bundle"
  mkdir -p "$work/decoy/game" && cp "$bundle/launch.sh" "$work/decoy/game/"
  [ "$name" != "link to launch.sh" ] || ln -sfn "linked/game/launch.sh" "$work/start.sh"
  script=${script//@/$bundle}
  [ "$from" = "." ] && from=$work || from=$work/$from
  [ "$ldpath" = - ] && setld=(-u LD_LIBRARY_PATH) || setld=("LD_LIBRARY_PATH=$ldpath")
  status=0
  (cd "$from" && env "${setld[@]}" "$paths" CDPATH="$work/decoy" sh -- "$script" "${args[@]}" >"$work/out" 2>&1) || status=$?
  [ "$status" = 3 ] || fail "$name: status $status, expected the game's 3: $(cat "$work/out")"
  [ ! -s "$work/out" ] || fail "$name: launch.sh wrote to its caller: $(cat "$work/out")"
  [ ! -e "$work/decoy/game/log.txt" ] || fail "$name: log.txt written into the CDPATH decoy"
  check "$name" "$bundle" "$bundle/log.txt" "$seen" && echo "ok: $name"
done

# A read-only bundle: the log goes to the user's state folder and launch.sh says so in one line.
ro=$work/ro/game
make_bundle "$ro"
run_ro() {
  if [ "$(id -u)" -ne 0 ]; then
    chmod -R a-w "$work/ro" && "$@"
  else
    # Root writes anywhere: a read-only bind mount in a namespace of its own.
    unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" && shift && exec "$@"' ro "$work/ro" "$@"
  fi
}
if ! run_ro true 2>/dev/null; then
  echo "skipped: read-only bundle: no read-only mount here"
else
  status=0
  (cd "$work/elsewhere" && run_ro env XDG_STATE_HOME="$work/state" "$paths" LD_LIBRARY_PATH=/usr/lib/extra \
     sh "$ro/launch.sh" "${args[@]}" >"$work/out" 2>&1) || status=$?
  [ "$status" = 3 ] || fail "read-only: status $status: $(cat "$work/out")"
  [ "$(cat "$work/out")" = "launch.sh: $ro cannot be written in; the log is $work/state/game/log.txt" ] ||
    fail "read-only: said: $(cat "$work/out")"
  [ ! -e "$ro/log.txt" ] || fail "read-only: log.txt in the bundle"
  check read-only "$ro" "$work/state/game/log.txt" /usr/lib/extra && echo "ok: read-only"
fi

# A missing or non-executable game, and a loader the system lacks.
for case in missing not-executable no-loader; do
  b="$work/$case dir/game"
  make_bundle "$b"
  case $case in
    missing) rm "$b/game"; want="$b/game is missing or not executable" ;;
    not-executable) chmod -x "$b/game"; want="$b/game is missing or not executable" ;;
    no-loader) sed -i "s|$loader|/nonexistent/ld.so|" "$b/launch.sh"; want="this system has no /nonexistent/ld.so" ;;
  esac
  status=0
  (cd "$work/elsewhere" && sh "$b/launch.sh" >/dev/null 2>&1) || status=$?
  [ "$status" = 127 ] || fail "$case: status $status"
  grep -qF "$want" "$b/log.txt" 2>/dev/null && echo "ok: $case" || fail "$case: log.txt: $(cat "$b/log.txt" 2>&1)"
done

[ "$failures" = 0 ] && echo "ok: launch.sh cases"
exit $(( failures > 0 ))
