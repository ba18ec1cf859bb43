#!/usr/bin/env bash
# The legs of test.sh and their probes (tools/testing/legs.sh): results, skip lines, summary, exit
# status and SPRITEFW_REQUIRE on made-up legs; each probe's skip reason on a fixture that takes
# the need away (a refused unshare, no root, a mirror listing a package it does not hold).
#   legs_cases.sh SOURCE_DIR
set -uo pipefail
src=$(cd "${1:?usage: legs_cases.sh SOURCE_DIR}" && pwd)
lib=$src/tools/testing/legs.sh
work=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- The legs: a driver with one leg of each kind ------------------------------------------
cat > "$work/driver.sh" <<'EOF'
set -euo pipefail
. "$1"
marks=$2
probe_lacking() { echo "no widget on this machine"; return 1; }
probe_elsewhere() { echo "only on another system"; return 2; }
touch_mark() { touch "$marks/$1"; }
fails_midway() { false; touch_mark midway; }
needs_tests() { echo "100% tests passed, 0 tests failed out of 7"; echo "90% tests passed, 1 tests failed out of 10"; }
legs_begin
leg good      -        -               touch_mark good
leg midway    -        -               fails_midway
leg lacking   -        probe_lacking   touch_mark lacking
leg elsewhere -        probe_elsewhere touch_mark elsewhere
leg knobbed   LEG_KNOB -               touch_mark knobbed
leg early     -        -               bash -c 'exit 77'
leg counted   -        -               needs_tests
legs_end
EOF

# run_legs NAME REQUIRE KNOB STATUS SUMMARY_LINE [LINE...]: the run's exit status, its last line
# alone, and each of the lines given, each appearing exactly once.
run_legs() {
  local name=$1 require=$2 knob=$3 want_status=$4 want_last=$5 out status=0 line before=$failures
  shift 5
  mkdir -p "$work/$name"
  out=$(cd "$work/$name" && SPRITEFW_REQUIRE=$require LEG_KNOB=$knob bash "$work/driver.sh" "$lib" "$work/$name" 2>&1) ||
    status=$?
  [ "$status" = "$want_status" ] || fail "$name: exit status $status, not $want_status"
  [ "$(tail -n 1 <<<"$out")" = "$want_last" ] || fail "$name: last line '$(tail -n 1 <<<"$out")', not '$want_last'"
  for line in "$@"; do
    [ "$(grep -cxF -- "$line" <<<"$out")" = 1 ] || fail "$name: not once: '$line'"
  done
  [ ! -e "$work/$name/midway" ] || fail "$name: the leg went on after a failing command"
  if [ -e "$work/$name/lacking" ] || [ -e "$work/$name/elsewhere" ]; then fail "$name: a skipped leg ran"; fi
  [ -e "$work/$name/good" ] || fail "$name: the good leg did not run"
  if [ "$knob" = 0 ]; then
    [ ! -e "$work/$name/knobbed" ] || fail "$name: a leg turned off ran"
  else
    [ -e "$work/$name/knobbed" ] || fail "$name: a leg turned on did not run"
  fi
  if [ $failures -eq "$before" ]; then echo "ok: legs $name"; else echo "$out"; fi
}
summary() { printf '%-10s %-8s (%s)' "$1" "$2" "$3"; }

run_legs plain "" 0 1 "2 passed, 1 failed, 4 skipped" \
  "skipped: lacking: no widget on this machine" \
  "skipped: elsewhere: only on another system" \
  "skipped: knobbed: turned off by LEG_KNOB=0" \
  "skipped: early: it found at its start that it cannot run here (see build-legs/early.log)" \
  "$(summary lacking skipped "no widget on this machine")"
run_legs knob-on "" 1 1 "3 passed, 1 failed, 3 skipped"
run_legs required "lacking,knobbed" 0 1 "2 passed, 3 failed, 2 skipped" \
  "failed: lacking: required by SPRITEFW_REQUIRE, but: no widget on this machine" \
  "failed: knobbed: required by SPRITEFW_REQUIRE, but: turned off by LEG_KNOB=0" \
  "skipped: elsewhere: only on another system"
run_legs all all 0 1 "2 passed, 3 failed, 2 skipped" \
  "failed: lacking: required by SPRITEFW_REQUIRE, but: no widget on this machine" \
  "failed: early: required by SPRITEFW_REQUIRE, but: it found at its start that it cannot run here (see build-legs/early.log)" \
  "skipped: knobbed: turned off by LEG_KNOB=0"
run_legs unknown "lacking nosuch" 0 1 "2 passed, 3 failed, 3 skipped" \
  "$(summary nosuch failed "SPRITEFW_REQUIRE names it, but there is no such leg")"
grep -q '^counted .*17 tests in 2 ctest runs, 1 failed' < <(cd "$work/plain" && LEG_KNOB=0 bash "$work/driver.sh" "$lib" "$work/plain" 2>&1) ||
  fail "the summary does not add up the ctest counts"

# Only skips and passes: exit status 0.
cat > "$work/clean.sh" <<'EOF'
set -euo pipefail
. "$1"
legs_begin
leg good    - -                              true
leg lacking - 'echo "not here"; false'       true
legs_end
EOF
if out=$(cd "$work" && bash "$work/clean.sh" "$lib" 2>&1) && [ "$(tail -n 1 <<<"$out")" = "1 passed, 0 failed, 1 skipped" ]; then
  echo "ok: skips alone exit 0"
else
  fail "skips alone: $out"
fi

# --- Probes, each with its need taken away ---------------------------------------------------
# expect_probe NAME WANT_STATUS REASON_PATTERN COMMAND...: runs the probe in a shell with the
# library sourced, with PATH starting at the fakes.
expect_probe() {
  local name=$1 want=$2 pattern=$3 out status=0
  shift 3
  out=$(PATH="$work/fake:$PATH" LEGS_DIR="$work/state" bash -c '. "$1"; shift; eval "$*"' probe "$lib" "$@" </dev/null 2>&1) ||
    status=$?
  if [ "$status" != "$want" ]; then
    fail "probe $name: status $status, not $want: $out"
  elif [ "$want" != 0 ] && ! grep -Eq -- "$pattern" <<<"$out"; then
    fail "probe $name: reason '$out' does not match '$pattern'"
  elif [ "$want" != 0 ] && [ "$(wc -l <<<"$out")" != 1 ]; then
    fail "probe $name: reason not on one line: $out"
  else
    echo "ok: probe $name${out:+: $out}"
  fi
}
fake() { mkdir -p "$work/fake"; printf '#!/bin/sh\n%s\n' "$2" > "$work/fake/$1"; chmod +x "$work/fake/$1"; }
unfake() { rm -rf "$work/fake"; }

# A container without CAP_SYS_ADMIN refuses the namespace altogether.
fake unshare 'echo "unshare: unshare failed: Operation not permitted" >&2; exit 1'
expect_probe namespace-refused 1 "^no private mount and PID namespace to mount in: unshare: unshare failed: Operation not permitted$" \
  legs_probe_namespaces --pid
expect_probe binfmt-refused 1 "^no binfmt_misc of its own in a user namespace: unshare: unshare failed: Operation not permitted$" \
  legs_probe_binfmt
expect_probe overlay-refused 1 "^no overlay of / in a private mount namespace: unshare: unshare failed: Operation not permitted$" \
  legs_probe_overlay_root
# A chroot refuses private propagation of its root; the probes do not ask for it.
real_unshare=$(command -v unshare)
fake unshare "case \" \$* \" in *' --propagation private '*|*' --propagation slave '*)
  echo 'unshare: cannot change root filesystem propagation: Invalid argument' >&2; exit 1 ;; esac
exec $real_unshare \"\$@\""
if [ "$(id -u)" -eq 0 ] && unshare --mount --fork true 2>/dev/null; then
  expect_probe namespace-in-chroot 0 "" legs_probe_namespaces --pid
  expect_probe overlay-in-chroot 0 "" legs_probe_overlay_root
fi
unfake

# No root, and sudo wanting a password.
fake id 'if [ "$1" = -u ]; then echo 1000; else exec /usr/bin/id "$@"; fi'
fake sudo 'echo "sudo: a password is required" >&2; exit 1'
expect_probe not-root 1 "^needs root \(running as uid 1000\)$" legs_probe_root
expect_probe no-sudo 1 "^needs root \(running as uid 1000, and sudo asks for a password\)$" legs_probe_root_or_sudo
fake sudo 'while [ "${1#-}" != "$1" ]; do shift; done; exec "$@"'
expect_probe sudo 0 "" legs_probe_root_or_sudo
unfake

# No sanitizer runtime to link.
expect_probe sanitizers-missing 1 "^the compiler cannot build with the sanitizers" CXX=false legs_probe_sanitizers

# A mirror (file:, then http:) that lists libgone for armel without holding its file.
mirror=$work/mirror
mkdir -p "$mirror/dists/stable/main/binary-armel" "$mirror/pool"
echo "a package file" > "$mirror/pool/libhere_1.0_armel.deb"
echo "a package file" > "$mirror/pool/libneedsgone_1.0_armel.deb"
stanza() { # NAME DEPENDS
  printf 'Package: %s\nVersion: 1.0\nArchitecture: armel\nMaintainer: Nobody <nobody@example.org>\n' "$1"
  [ -z "$2" ] || printf 'Depends: %s\n' "$2"
  printf 'Filename: pool/%s_1.0_armel.deb\nSize: 15\nSHA256: %s\nDescription: fixture\n\n' "$1" "$(printf %064d 0)"
}
{ stanza libhere ""; stanza libgone ""; stanza libneedsgone "libgone, libhere"; } > "$mirror/dists/stable/main/binary-armel/Packages"
{
  printf 'Origin: fixture\nSuite: stable\nCodename: stable\nArchitectures: armel\nComponents: main\nDate: %s\nSHA256:\n' \
    "$(LC_ALL=C date -u -R)"
  printf ' %s %s main/binary-armel/Packages\n' \
    "$(sha256sum < "$mirror/dists/stable/main/binary-armel/Packages" | cut -d' ' -f1)" \
    "$(stat -c %s "$mirror/dists/stable/main/binary-armel/Packages")"
} > "$mirror/dists/stable/Release"
probe_with_mirror() { # URI PROBE...
  local uri=$1
  shift
  printf 'host_sources() { printf "%%s\\tstable\\tmain\\ttrusted=yes\\n" %q; }; %s' "$uri" "$*"
}
for uri in "file://$mirror" http; do
  if [ "$uri" = http ]; then
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server --bind 127.0.0.1 --directory "$mirror" "$port" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 50); do
      python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/dists/stable/Release')" 2>/dev/null && break
      sleep 0.1
    done
    uri=http://127.0.0.1:$port
    gone="libgone_1.0_armel.deb \(404 File not found\)"
  else
    gone="libgone_1.0_armel.deb \(not found\)"
  fi
  scheme=${uri%%:*}
  rm -rf "$work/state"
  expect_probe "port-held-$scheme" 0 "" "$(probe_with_mirror "$uri" legs_probe_port armel libhere)"
  expect_probe "port-not-held-$scheme" 1 "^the mirror lists armel packages it does not hold: $gone$" \
    "$(probe_with_mirror "$uri" legs_probe_port armel libneedsgone)"
  expect_probe "port-not-listed-$scheme" 1 "^the mirror has no armel build of what the cross build needs: E: Unable to locate package libnone$" \
    "$(probe_with_mirror "$uri" legs_probe_port armel libnone)"
  expect_probe "suite-$scheme" 0 "" "$(probe_with_mirror "$uri" legs_probe_suite stable)"
  expect_probe "suite-missing-$scheme" 1 "^debootstrap cannot reach trixie on the mirror: $uri/dists/trixie/Release: " \
    "$(probe_with_mirror "$uri" legs_probe_suite trixie)"
done

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
