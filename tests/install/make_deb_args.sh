#!/usr/bin/env bash
# make-deb's command line, without building: --help prints the usage on standard output and
# exits 0; bad arguments stop it with status 2 and a line naming the fault before anything is
# built; the jobs option reaches the build (default: the number of processors). Runs a copy of
# the command in a scratch tree whose cmake is a stand-in that records its arguments.
#   make_deb_args.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$work/tree/tools/pkg" "$work/tree/tools/apt" "$work/bin"
cp "$src/tools/pkg/make-deb" "$work/tree/tools/pkg/"
cp "$src/tools/apt/packages.sh" "$src/tools/apt/host-apt-sources.sh" "$src/tools/apt/port-apt.sh" "$work/tree/tools/apt/"
: > "$work/tree/tools/apt/install-deps.sh"
# The stand-in cmake logs each call; the build step fails on purpose, which ends make-deb there.
cat > "$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >> "$CMAKE_LOG"
case " $* " in *" --build "*) exit 1 ;; esac
exit 0
STUB
chmod +x "$work/bin/cmake"
export CMAKE_LOG=$work/cmake.log
run() { PATH=$work/bin:$PATH bash "$work/tree/tools/pkg/make-deb" "$@"; }

for help in --help -h; do
  status=0
  out=$(run "$help" 2>"$work/err") || status=$?
  [ "$status" = 0 ] || fail "$help: status $status"
  [[ "$out" == "usage: tools/pkg/make-deb "* ]] || fail "$help: standard output does not start with the usage: $out"
  for option in --arch --sysroot --install --build-dir --jobs --help; do
    grep -q -- "$option" <<<"$out" || fail "$help: the usage does not name $option"
  done
  [ ! -s "$work/err" ] || fail "$help: wrote to standard error: $(cat "$work/err")"
done
[ ! -e "$CMAKE_LOG" ] || fail "--help ran cmake"

# Each bad command line: status 2, its reason, nothing built.
cases=(
  "--bogus|unknown argument '--bogus'"
  "-j 0|the jobs must be a whole number above 0, not '0'"
  "--jobs many|the jobs must be a whole number above 0, not 'many'"
  "--jobs|--jobs needs a value"
  "--arch|--arch needs a value"
  "--arch sparc|unknown architecture 'sparc'"
  "--install|--install puts a port's packages into its sysroot"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r args reason <<<"$entry"
  status=0
  # shellcheck disable=SC2086
  out=$(run $args 2>&1 >/dev/null) || status=$?
  if [ "$status" != 2 ]; then fail "'$args': status $status, not 2"
  elif [[ "$out" != *"make-deb: $reason"* ]]; then fail "'$args': '$out' does not say '$reason'"
  elif [ -e "$CMAKE_LOG" ]; then fail "'$args': cmake ran"
  else echo "ok: '$args': $(head -1 <<<"$out")"
  fi
  rm -f "$CMAKE_LOG"
done

# The jobs reach the build step: given three ways, and by default the processors.
for entry in "-j 5|5" "-j7|7" "--jobs 3|3" "--jobs=2|2" "|$(nproc)"; do
  IFS='|' read -r args want <<<"$entry"
  rm -f "$CMAKE_LOG"
  # shellcheck disable=SC2086
  run $args >/dev/null 2>&1 && fail "'$args': the stand-in build did not stop make-deb"
  built=$(grep -- ' --build ' "$CMAKE_LOG" || true)
  [[ "$built" == *" -j $want"* ]] || fail "'$args': the build ran as '$built', not with -j $want"
  [ -z "$built" ] || echo "ok: '$args': $built"
done
[ "$failures" = 0 ] && echo "ok: make-deb's help, bad arguments and jobs"
exit $(( failures > 0 ))
