#!/usr/bin/env bash
# The private apt state of the ports (tools/apt/port-apt.sh over host-apt-sources.sh), made from a fake
# host apt configuration (APT_CONFIG) whose apt.conf.d sets hooks and a proxy: the state runs
# none of the hooks and keeps the proxy (apt-config dump), and keeps every kind of Signed-By.
# Each case is a host source of a local repository signed with a throwaway key, fetched with
# apt-get update: an inline key, two keyrings in deb822 and in the one-line format, a keyring
# in the host's trusted folder, an unsigned source the host trusts; a wrong key or an unsigned
# source not trusted must fail. No network is used.
#   apt_state_cases.sh SOURCE_DIR
set -uo pipefail
src=$(cd "${1:?usage: apt_state_cases.sh SOURCE_DIR}" && pwd)
for tool in gpg gpgv apt-get apt-config; do
  command -v "$tool" >/dev/null || { echo "no $tool here; skipped"; exit 77; }
done
work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill all 2>/dev/null; rm -rf "$work"' EXIT
# apt's own user must be able to read the repository and the keys.
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Two throwaway keys: the repository's and another.
mkdir -m 700 "$GNUPGHOME"
for name in right wrong; do
  gpg --batch -q --passphrase '' --quick-gen-key "$name <$name@example.org>" ed25519 sign never 2>/dev/null ||
    { echo "gpg cannot make a key here; skipped"; exit 77; }
  gpg --batch -q --export "$name@example.org" > "$work/$name.gpg"
  gpg --batch -q --armor --export "$name@example.org" > "$work/$name.asc"
done
chmod 644 "$work"/*.gpg

# A repository of one suite with an empty armhf package list, its Release signed by 'right'.
repo=$work/repo
mkdir -p "$repo/dists/fixture/main/binary-armhf"
: > "$repo/dists/fixture/main/binary-armhf/Packages"
{
  printf 'Suite: fixture\nCodename: fixture\nArchitectures: armhf\nComponents: main\nDate: %s\nSHA256:\n' \
    "$(LC_ALL=C date -u -R)"
  printf ' %s %s main/binary-armhf/Packages\n' "$(sha256sum < "$repo/dists/fixture/main/binary-armhf/Packages" | cut -d' ' -f1)" 0
} > "$repo/dists/fixture/Release"
gpg --batch -q --local-user right@example.org --clearsign -o "$repo/dists/fixture/InRelease" "$repo/dists/fixture/Release"
# And an unsigned suite, which only a source trusted without a key may give.
mkdir -p "$repo/dists/unsigned"
cp -r "$repo/dists/fixture/main" "$repo/dists/unsigned/"
sed 's/fixture/unsigned/' "$repo/dists/fixture/Release" > "$repo/dists/unsigned/Release"
chmod -R a+rX "$repo"

# host_etc NAME: a fake host configuration; its hooks would leave marks in $work/hooks/.
host_etc() {
  local etc=$work/$1/etc
  mkdir -p "$etc/apt.conf.d" "$etc/sources.list.d" "$etc/trusted.gpg.d" "$work/hooks"
  cat > "$etc/apt.conf.d/10hooks" <<CONF
DPkg::Post-Invoke { "touch $work/hooks/dpkg-post"; };
DPkg::Pre-Invoke { "touch $work/hooks/dpkg-pre"; };
DPkg::Pre-Install-Pkgs { "touch $work/hooks/pre-install"; };
APT::Update::Pre-Invoke { "touch $work/hooks/update-pre"; };
APT::Update::Post-Invoke { "touch $work/hooks/update-post"; };
APT::Update::Post-Invoke-Success { "touch $work/hooks/update-success"; };
CONF
  echo 'Acquire::http::Proxy "http://proxy.invalid:3128";' > "$etc/apt.conf.d/20proxy"
  : > "$etc/sources.list"
  cat > "$work/$1/host.conf" <<CONF
Dir::Etc "$etc/";
Dir::Etc::Parts "$etc/apt.conf.d";
Dir::Etc::Main "/dev/null";
Dir::Etc::SourceList "$etc/sources.list";
Dir::Etc::SourceParts "$etc/sources.list.d";
CONF
  echo "$etc"
}
# "Signed-By: INLINE NAME" stands for the key NAME written into the field, armour and all.
inline() { echo "Signed-By:"; sed 's/^$/./; s/^/ /' "$work/$1.asc"; }

# name | expected update result | the host's source ("@" the repository's URI) | its file
# | an extra keyring in the host's trusted folder
cases=(
  "deb822 inline key|ok|Types: deb\nURIs: @\nSuites: fixture\nComponents: main\nSigned-By: INLINE right|x.sources|"
  "deb822 wrong inline key|fail|Types: deb\nURIs: @\nSuites: fixture\nComponents: main\nSigned-By: INLINE wrong|x.sources|right"
  "deb822 two keyrings|ok|Types: deb\nURIs: @\nSuites: fixture\nComponents: main\nSigned-By: $work/wrong.gpg $work/right.gpg|x.sources|"
  "deb822 keyrings over two lines|ok|Types: deb\nURIs: @\nSuites: fixture\nComponents: main\nSigned-By: $work/wrong.gpg\n $work/right.gpg|x.sources|"
  "deb822 wrong keyring|fail|Types: deb\nURIs: @\nSuites: fixture\nComponents: main\nSigned-By: $work/wrong.gpg|x.sources|right"
  "one-line two keyrings|ok|deb [arch=amd64 signed-by=$work/wrong.gpg,$work/right.gpg] @ fixture main|x.list|"
  "one-line wrong keyring|fail|deb [ signed-by=$work/wrong.gpg ] @ fixture main|x.list|right"
  "host's trusted keys|ok|deb @ fixture main|../sources.list|right"
  "one-line trusted unsigned|ok|deb [ trusted=yes ] @ unsigned main|x.list|"
  "deb822 trusted unsigned|ok|Types: deb\nURIs: @\nSuites: unsigned\nComponents: main\nTrusted: yes|x.sources|"
  "unsigned, not trusted|fail|deb @ unsigned main|x.list|right"
)
# run_case N ENTRY: one case, its lines in caseN/result (the cases run side by side).
run_case() {
  local n=$1 name want source file trusted etc state out status dump hooks failures=0
  IFS='|' read -r name want source file trusted <<<"$2"
  etc=$(host_etc "case$n")
  printf '%b\n' "$source" | sed "s|@|file://$repo|" | while IFS= read -r line; do
    if [[ $line == "Signed-By: INLINE "* ]]; then inline "${line#Signed-By: INLINE }"; else echo "$line"; fi
  done > "$etc/sources.list.d/$file"
  [ -z "$trusted" ] || cp "$work/$trusted.gpg" "$etc/trusted.gpg.d/"
  state=$work/case$n/state
  out=$(APT_CONFIG=$work/case$n/host.conf bash -c '. "$1/tools/apt/host-apt-sources.sh" && . "$1/tools/apt/port-apt.sh" &&
          port_apt_config armhf "$2" && port_apt apt-get update' sh "$src" "$state" 2>&1)
  status=$?
  dump=$(APT_CONFIG=$state/apt.conf apt-config dump 2>&1)
  hooks=$(grep -iE '^(DPkg|APT::Update)::(Pre|Post)-(Invoke|Install-Pkgs)' <<<"$dump" | grep -v ' "";$')
  if [ -n "$hooks" ]; then
    fail "$name: hooks configured in the private state: $hooks"
  elif [ -n "$(ls -A "$work/hooks")" ]; then
    fail "$name: a host hook ran: $(ls "$work/hooks")"
  elif ! grep -qxF 'Acquire::http::Proxy "http://proxy.invalid:3128";' <<<"$dump"; then
    fail "$name: the host's proxy is not kept"
  elif [ "$want" = ok ] && [ $status -ne 0 ]; then
    fail "$name: apt-get update failed: $out"
  elif [ "$want" = fail ] && { [ $status -eq 0 ] || ! grep -q 'NO_PUBKEY\|not signed\|signature' <<<"$out"; }; then
    fail "$name: apt-get update did not fail on the signature: $out"
  elif [ "$want" = ok ] && [ ! -s "$(find "$state/lists" -name '*Release' -print -quit)" ]; then
    fail "$name: no Release file fetched"
  else
    echo "ok: $name ($want)"
  fi
}
n=0
for entry in "${cases[@]}"; do
  n=$((n + 1))
  run_case "$n" "$entry" > "$work/result$n" 2>&1 &
done
wait
for i in $(seq 1 "$n"); do
  cat "$work/result$i"
  failures=$((failures + $(grep -c '^FAIL' "$work/result$i")))
done
# Run as root, the downloads ran as apt's own user (the state is within its reach here).
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  grep -qxF 'APT::Sandbox::User "_apt";' "$work/case1/state/apt.conf" || fail "root's downloads do not run as _apt"
fi

# A folder that is no apt state is not written into.
mkdir "$work/mine" && echo keep > "$work/mine/apt.conf"
etc=$(host_etc foreign)
echo "deb file://$repo fixture main" > "$etc/sources.list"
out=$(APT_CONFIG=$work/foreign/host.conf bash -c '. "$1/tools/apt/host-apt-sources.sh" && . "$1/tools/apt/port-apt.sh" &&
        port_apt_config armhf "$2"' sh "$src" "$work/mine" 2>&1) && fail "a foreign folder became an apt state"
[ "$(cat "$work/mine/apt.conf")" = keep ] && [ "$(ls -A "$work/mine")" = apt.conf ] ||
  fail "a foreign folder was written into: $(ls -A "$work/mine")"
[ "$(grep -c . <<<"$out")" = 1 ] || fail "not one line for a foreign folder: $out"

[ $failures -eq 0 ] && echo "ok: private apt state"
exit $(( failures > 0 ))
