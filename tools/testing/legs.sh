# The legs of ./test.sh and the probes that tell, cheaply and before a leg starts, whether this
# machine can give what the leg needs (sourced, not run). A leg the machine cannot run prints one
# line `skipped: LEG: REASON` and the run goes on; a leg that starts and fails is a failure.
#   leg NAME KNOB PROBE COMMAND [ARG...]   one leg (KNOB and PROBE may be -), then legs_end
# shellcheck shell=bash

LEGS_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/legs.sh
[ -n "${LEGS_AS_ROOT+set}" ] || LEGS_AS_ROOT=()
# shellcheck source=tools/apt/host-apt-sources.sh
. "${LEGS_LIB%/*}/../apt/host-apt-sources.sh"
# shellcheck source=tools/apt/port-apt.sh
. "${LEGS_LIB%/*}/../apt/port-apt.sh"

# --- The legs -------------------------------------------------------------------------------

# Starts a run of legs; their logs and the probes' apt states go to LEGS_DIR (build-legs/).
legs_begin() {
  LEGS_DIR=${LEGS_DIR:-build-legs}
  mkdir -p "$LEGS_DIR"
  LEGS_NAMES=() LEGS_RESULTS=() LEGS_NOTES=()
}

# Whether SPRITEFW_REQUIRE names the leg: "all" names every leg the machine was asked to run,
# an explicit name also one turned off or not applying here.
legs_required() {
  local name=$1 kind=$2 item
  local -a items
  IFS=', ' read -r -a items <<<"${SPRITEFW_REQUIRE:-}"
  for item in "${items[@]}"; do
    [ "$item" = "$name" ] && return 0
    [ "$item" = all ] && [ "$kind" = machine ] && return 0
  done
  return 1
}

# Records a leg's result; a skip for a missing need is a failure when the leg is required.
#   legs_record NAME passed|failed|skipped NOTE [machine|off]
legs_record() {
  local name=$1 result=$2 note=$3 kind=${4:-machine}
  if [ "$result" = skipped ] && legs_required "$name" "$kind"; then
    result=failed note="required by SPRITEFW_REQUIRE, but: $note"
    echo "failed: $name: $note"
  elif [ "$result" = skipped ]; then
    echo "skipped: $name: $note"
  fi
  LEGS_NAMES+=("$name") LEGS_RESULTS+=("$result") LEGS_NOTES+=("$note")
}

# One leg: turned off when the variable KNOB is 0; PROBE, a command line, prints the reason
# and returns 1 when the machine lacks a need, 2 when the leg does not apply here; then
# COMMAND runs with errexit, its output also kept in LEGS_DIR/NAME.log. A COMMAND that exits
# with 77 found at its start that it cannot run here: a skip.
leg() {
  local name=$1 knob=$2 probe=$3
  shift 3
  local errexit=${-//[^e]/} reason status started log=$LEGS_DIR/$name.log
  printf '\n==== %s ====\n' "$name"
  if [ "$knob" != - ] && [ "${!knob:-1}" = 0 ]; then
    legs_record "$name" skipped "turned off by $knob=0" off
    return 0
  fi
  set +e
  if [ "$probe" != - ]; then
    reason=$(eval "$probe")
    status=$?
    reason=$(legs_one_line "$reason")
    if [ $status -ne 0 ]; then
      [ -n "$errexit" ] && set -e
      case $status in
        2) legs_record "$name" skipped "${reason:-does not apply here}" off ;;
        *) legs_record "$name" skipped "${reason:-its probe failed (status $status)}" machine ;;
      esac
      return 0
    fi
  fi
  started=$(date +%s)
  ( set -e; "$@" ) 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  [ -n "$errexit" ] && set -e
  local took="$(( $(date +%s) - started )) s"
  local tests
  tests=$(legs_ctest_counts "$log")
  case $status in
    0) legs_record "$name" passed "${tests:+$tests; }$took" ;;
    77) legs_record "$name" skipped "it found at its start that it cannot run here (see $log)" machine ;;
    *) legs_record "$name" failed "exit status $status${tests:+; $tests}; $took; log in $log" ;;
  esac
  return 0
}

# The totals of every ctest run in a log: "N tests, N failed".
legs_ctest_counts() {
  awk '/tests passed, [0-9]+ tests? failed out of [0-9]+/ {
         for (i = 1; i <= NF; i++) if ($i == "out") { total += $(i + 2) }
         for (i = 1; i <= NF; i++) if ($i == "failed") { failed += $(i - 2) }
         runs++ }
       END { if (runs) printf "%d tests in %d ctest run%s, %d failed", total, runs, (runs > 1 ? "s" : ""), failed }' "$1"
}

# The closing summary, one line per leg, and the totals alone on the last line. Returns 1 when
# something that ran failed (or a required leg did not run).
legs_end() {
  local i name item passed=0 failed=0 skipped=0 known
  local -a items
  IFS=', ' read -r -a items <<<"${SPRITEFW_REQUIRE:-}"
  for item in "${items[@]}"; do
    [ "$item" = all ] && continue
    known=0
    for name in "${LEGS_NAMES[@]}"; do [ "$name" = "$item" ] && known=1; done
    [ $known = 1 ] || legs_record "$item" failed "SPRITEFW_REQUIRE names it, but there is no such leg"
  done
  printf '\n==== summary ====\n'
  for i in "${!LEGS_NAMES[@]}"; do
    printf '%-10s %-8s (%s)\n' "${LEGS_NAMES[i]}" "${LEGS_RESULTS[i]}" "${LEGS_NOTES[i]}"
    case ${LEGS_RESULTS[i]} in
      passed) passed=$((passed + 1)) ;;
      failed) failed=$((failed + 1)) ;;
      *) skipped=$((skipped + 1)) ;;
    esac
  done
  echo "$passed passed, $failed failed, $skipped skipped"
  [ $failed -eq 0 ]
}

# Text as one line: lines joined with "; ", surrounding blanks dropped.
legs_one_line() {
  printf '%s' "$1" | awk 'NF { sub(/^[ \t]+/, ""); sub(/[ \t]+$/, ""); out = out (out == "" ? "" : "; ") $0 }
                          END { printf "%s", out }'
}

# --- Probes: each prints why and returns 1 when the machine lacks the need --------------------

legs_probe_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "needs root (running as uid $(id -u))"
  return 1
}

# Root, or sudo without a password (or with one asked on a terminal); sets LEGS_AS_ROOT.
legs_probe_root_or_sudo() {
  LEGS_AS_ROOT=()
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1; then
    LEGS_AS_ROOT=(sudo)
    sudo -n true 2>/dev/null && return 0
    [ -t 0 ] && sudo -v && return 0
    echo "needs root (running as uid $(id -u), and sudo asks for a password)"
  else
    echo "needs root (running as uid $(id -u), and there is no sudo)"
  fi
  return 1
}

# Inside a new mount namespace made with --propagation unchanged: makes mounts under DIR stay
# in it. Where / is no mount point (a chroot) it cannot be made private; DIR, bound onto itself,
# is one. That first bind may show in the caller's namespace: legs_drop_leftover removes it.
legs_private_dir() {
  mount --make-rprivate / 2>/dev/null && return 0
  mount --bind "$1" "$1" && mount --make-rprivate "$1"
}

# In the caller's namespace, after the namespace has ended: unmounts DIR's propagated bind.
legs_drop_leftover() {
  local dir=$1
  while awk -v d="$dir" '$2 == d { found = 1 } END { exit !found }' /proc/self/mounts; do
    umount "$dir" 2>/dev/null || umount -l "$dir" || return 1
  done
}

# A private mount namespace (with a PID namespace when asked: --pid) in which a tmpfs can be
# mounted, as a container without CAP_SYS_ADMIN or a seccomp filter may refuse.
legs_probe_namespaces() {
  local pid=() dir out status=0
  [ "${1:-}" = --pid ] && pid=(--pid --kill-child)
  dir=$(mktemp -d)
  out=$("${LEGS_AS_ROOT[@]}" unshare --mount --propagation unchanged "${pid[@]}" --fork \
        bash -c '. "$1" && legs_private_dir "$2" && mount -t tmpfs -o size=1m legs-probe "$2"' \
        probe "$LEGS_LIB" "$dir" 2>&1) || status=$?
  "${LEGS_AS_ROOT[@]}" bash -c '. "$1" && legs_drop_leftover "$2"' drop "$LEGS_LIB" "$dir"
  rmdir "$dir"
  [ $status -eq 0 ] && return 0
  echo "no private mount${pid:+ and PID} namespace to mount in: $(legs_one_line "$out")"
  return 1
}

# An overlay of / in a private mount namespace, as tests/install/deb_in_throwaway_root.sh uses.
legs_probe_overlay_root() {
  local dir out status=0
  dir=$(mktemp -d)
  out=$(unshare --mount --propagation unchanged --fork bash -c '
          . "$1" && legs_private_dir "$2" && mount -t tmpfs -o size=1m legs-probe "$2" &&
          mkdir "$2/upper" "$2/work" "$2/root" &&
          mount -t overlay legs-probe -o "lowerdir=/,upperdir=$2/upper,workdir=$2/work" "$2/root"' \
        probe "$LEGS_LIB" "$dir" 2>&1) || status=$?
  legs_drop_leftover "$dir"
  rmdir "$dir"
  [ $status -eq 0 ] && return 0
  echo "no overlay of / in a private mount namespace: $(legs_one_line "$out")"
  return 1
}

# binfmt_misc of its own in a private user and mount namespace, where handlers registered run
# foreign binaries for that namespace only (a chroot, for one, may make no user namespace).
legs_probe_binfmt() {
  local out
  out=$(unshare --user --map-root-user --mount --propagation private --fork \
        sh -c 'mount -t binfmt_misc legs-probe /proc/sys/fs/binfmt_misc && test -e /proc/sys/fs/binfmt_misc/register' 2>&1) &&
    return 0
  echo "no binfmt_misc of its own in a user namespace: $(legs_one_line "${out:-its register is missing}")"
  return 1
}

# A program built with AddressSanitizer and UndefinedBehaviorSanitizer runs (LeakSanitizer,
# for one, stops under ptrace and in some sandboxes).
legs_probe_sanitizers() {
  local dir out status=0
  dir=$(mktemp -d)
  printf '%s\n' '#include <cstdio>' \
    'int main() { int* p = new int[4]; p[1] = 2; int r = p[1] - 2; delete[] p; std::puts("ok"); return r; }' \
    > "$dir/probe.cpp"
  if ! out=$("${CXX:-g++}" -fsanitize=address,undefined -o "$dir/probe" "$dir/probe.cpp" 2>&1); then
    rm -rf "$dir"
    echo "the compiler cannot build with the sanitizers: ${CXX:-g++}: $(legs_one_line "${out:-failed}" | cut -c1-200)"
    return 1
  fi
  out=$(ASAN_OPTIONS=detect_leaks=1 "$dir/probe" 2>&1) || status=$?
  rm -rf "$dir"
  [ $status -eq 0 ] && [ "$out" = ok ] && return 0
  echo "a sanitized program cannot run here: $(legs_one_line "$out" | cut -c1-200)"
  return 1
}

# Prints each of the URIs (http, https, file) read from stdin that cannot be fetched, with
# why, one a line (unfetchable.py beside this file), through the proxy apt is given.
legs_unfetchable() {
  local proxy=""
  proxy=$(apt-config dump Acquire::http::Proxy 2>/dev/null | awk -F'"' 'NR == 1 {print $2}') || true
  [ "$proxy" = DIRECT ] && proxy=""
  python3 "${LEGS_LIB%/*}/unfetchable.py" --proxy "$proxy"
}

# Names the first three unfetchable files of legs_unfetchable's list: "a.deb (404 Not Found), ...".
legs_name_files() {
  awk -F'\t' '{ n = split($1, p, "/"); f = p[n]; gsub(/%2[bB]/, "+", f); gsub(/%7[eE]/, "~", f)
                 if (NR <= 3) { printf "%s%s (%s)", sep, f, $2; sep = ", " } }
               END { if (NR > 3) printf " and %d more", NR - 3 }' <<<"$1"
}

# The main archive of the host's Debian sources (not security, not updates).
legs_debian_mirror() {
  host_sources | awk -F'\t' '$1 !~ /security/ && $2 !~ /-/ {print $1; exit}'
}

# debootstrap can reach SUITE on MIRROR (default: the host's).
legs_probe_suite() {
  local suite=$1 mirror=${2:-$(legs_debian_mirror)} bad
  if [ -z "$mirror" ]; then
    echo "found no Debian mirror in the host's apt configuration"
    return 1
  fi
  bad=$(echo "$mirror/dists/$suite/Release" | legs_unfetchable)
  [ -z "$bad" ] && return 0
  echo "debootstrap cannot reach $suite on the mirror: ${bad//$'\t'/: }"
  return 1
}

# A private apt state in DIR for Debian port ARCH, from the host's sources without the security
# archive (it carries no ports): prints its apt.conf.
legs_port_apt() {
  port_apt_config "$1" "$2" 2>/dev/null && echo "$PORT_APT_CONFIG"
}

# The mirror holds the packages of Debian port ARCH that the cross build needs, with everything
# they depend on: the lists are fetched into a private apt state (kept in LEGS_DIR), and each
# package file is asked for (headers only). A mirror may list packages it does not hold.
#   legs_probe_port ARCH [PACKAGE...]
legs_probe_port() {
  local arch=$1 conf out bad
  shift
  local packages=("$@")
  [ ${#packages[@]} -gt 0 ] ||
    packages=(libc6-dev libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libgtest-dev)
  if ! conf=$(legs_port_apt "$arch" "${LEGS_DIR:-build-legs}/apt-$arch"); then
    echo "found no Debian source in the host's apt configuration"
    return 1
  fi
  if ! out=$(APT_CONFIG=$conf apt-get update -qq 2>&1) || grep -Eq '^(E: |W: Failed to fetch)' <<<"$out"; then
    echo "cannot fetch the $arch package lists: $(grep -Em1 '^(E: |W: Failed to fetch)' <<<"$out" || legs_one_line "$out")"
    return 1
  fi
  if ! out=$(APT_CONFIG=$conf apt-get install -qq -y --download-only --print-uris "${packages[@]}" 2>&1); then
    echo "the mirror has no $arch build of what the cross build needs: $(grep -m1 '^E: ' <<<"$out" || legs_one_line "$out")"
    return 1
  fi
  bad=$(awk -F"'" '/^'"'"'/ {print $2}' <<<"$out" | legs_unfetchable)
  [ -z "$bad" ] && return 0
  echo "the mirror lists $arch packages it does not hold: $(legs_name_files "$bad")"
  return 1
}

# The host's apt can fetch PACKAGE (of the host's architecture); the lists are fetched first
# where they never were, as root.
legs_probe_apt_package() {
  local package=$1 out bad
  if ! out=$(apt-get download --print-uris -qq "$package" 2>&1); then
    if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
      local as_root=()
      [ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
      "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 || true
      out=$(apt-get download --print-uris -qq "$package" 2>&1) || {
        echo "the host's apt sources have no $package: $(grep -m1 '^E: ' <<<"$out")"
        return 1
      }
    else
      echo "apt knows no $package here, and fetching its lists needs root: $(grep -m1 '^E: ' <<<"$out")"
      return 1
    fi
  fi
  bad=$(awk -F"'" '/^'"'"'/ {print $2}' <<<"$out" | legs_unfetchable)
  [ -z "$bad" ] && return 0
  echo "the mirror lists $package but does not hold it: ${bad//$'\t'/: }"
  return 1
}
