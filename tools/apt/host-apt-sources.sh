# The Debian sources the host's apt is configured with (sourced, not run), so that tools
# that fetch packages use the host's mirror and never name one themselves.
# host_sources prints one line per source and suite: URI, suite, components, the keys it is
# signed with (deb822's Signed-By: key files or fingerprints separated by spaces, or an inline
# key whose lines are joined by the character \036) and whether it is trusted unsigned ("yes"),
# tab-separated, "-" for none. It reads the one-line and
# the deb822 formats from where the host's apt configuration (APT_CONFIG too) says they are.
host_sources() {
  local list parts f
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
  for f in "$list" "$parts"*.list; do
    [ -f "$f" ] || continue
    awk '
      $1 != "deb" { next }
      {
        i = 2; opts = ""
        if ($2 ~ /^\[/) {
          while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ }
          opts = opts " " $i; i++
          gsub(/[\[\]]/, "", opts)
        }
        uri = $i; suite = $(i + 1); comps = ""
        for (k = i + 2; k <= NF && $k !~ /^#/; k++) comps = comps " " $k
        signed = "-"; trusted = "-"
        n = split(opts, o, " ")
        # One-line lists are comma-separated, deb822 ones space-separated.
        for (k = 1; k <= n; k++) {
          if (tolower(o[k]) ~ /^signed-by=/) { signed = substr(o[k], 11); gsub(/,/, " ", signed) }
          if (tolower(o[k]) == "trusted=yes") trusted = "yes"
        }
        print uri "\t" suite "\t" substr(comps, 2) "\t" signed "\t" trusted
      }' "$f"
  done
  for f in "$parts"*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; comment lines are dropped; a field goes on over
    # lines that begin with a space, where a line of " ." is an empty one (an inline key).
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (a = 1; a <= n; a++) for (b = 1; b <= m; b++)
            print u[a] "\t" s[b] "\t" comps "\t" (signed == "" ? "-" : signed) "\t" (trusted == "yes" ? "yes" : "-")
        }
        types = uris = suites = comps = signed = enabled = trusted = key = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ {
        line = $0; sub(/^[ \t]/, "", line); sub(/[ \t]+$/, "", line)
        if (line == ".") line = ""
        if (key == "signed-by") signed = (signed == "" ? line : signed "\036" line)
        else if (key == "types") types = types " " line
        else if (key == "uris") uris = uris " " line
        else if (key == "suites") suites = suites " " line
        else if (key == "components") comps = comps " " line
        next
      }
      {
        key = $0; sub(/:.*/, "", key); key = tolower(key)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
        if (key == "types") types = value
        else if (key == "uris") uris = value
        else if (key == "suites") suites = value
        else if (key == "components") comps = value
        else if (key == "signed-by") signed = value
        else if (key == "enabled") enabled = tolower(value)
        else if (key == "trusted") trusted = tolower(value)
      }
      END { flush() }' "$f"
  done
}

# Writes the private apt state of a port into DIR (absolute): apt.conf for ARCH, which reads
# none of the host's apt.conf.d and so runs none of its hooks (they act on the host's own
# cache and databases), only the host's settings for reaching its mirror; and the sources
# given on standard input, as host_sources prints them, in DIR/sources.list.d/host.sources,
# whose deb822 form keeps every kind of Signed-By.
private_apt_state() {
  local dir=$1 arch=$2 user uri suite comps signed trusted
  # An existing folder is written into only when it is such a state (an older one names
  # itself in its apt.conf).
  if [ -n "$(ls -A -- "$dir" 2>/dev/null)" ] && [ ! -f "$dir/.spritefw-apt-state" ] &&
     ! grep -qxF "Dir::State \"$dir\";" "$dir/apt.conf" 2>/dev/null; then
    echo "${me:-port-apt}: $dir is not empty and holds no private apt state; give a new folder" >&2
    return 1
  fi
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/preferences.d" \
           "$dir/sources.list.d" "$dir/apt.conf.d" "$dir/log"
  : > "$dir/status"
  : > "$dir/sources.list"
  while IFS=$'\t' read -r uri suite comps signed trusted; do
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\nArchitectures: %s\n' "$uri" "$suite" "$comps" "$arch"
    if [[ $signed == *"BEGIN PGP"* ]]; then
      printf 'Signed-By:\n'
      tr '\036' '\n' <<<"$signed" | sed 's/^$/./; s/^/ /'
    elif [ "$signed" != - ]; then
      printf 'Signed-By: %s\n' "$(tr '\036' ' ' <<<"$signed")"
    fi
    [ "$trusted" != yes ] || printf 'Trusted: yes\n'
    echo
  done > "$dir/sources.list.d/host.sources"
  # Downloads run as apt's own unprivileged user where it can reach the state; a user's
  # state is fetched as that user.
  user=$(id -un)
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1 && setpriv --reuid=_apt --regid=nogroup --clear-groups \
       test -x "$dir/lists" -a -x "$dir/cache/archives" 2>/dev/null; then
    user=_apt
  fi
  # The keys the host trusts, for sources that name none.
  local trusted trusted_parts
  eval "$(apt-config shell trusted Dir::Etc::Trusted/f trusted_parts Dir::Etc::TrustedParts/d)"
  {
    # The host's way to its mirror: proxies, retries, and date checks (a snapshot mirror's
    # Release files are old).
    apt-config dump 2>/dev/null | grep -E '^Acquire::(https?|ftp|socks|Retries|ForceIPv4|ForceIPv6|Check-Valid-Until|Check-Date|Max-ValidTime|Min-ValidTime)(::| )' || true
    cat <<CONF
Dir::Etc::Parts "$dir/apt.conf.d";
Dir::Etc::Main "/dev/null";
Dir::Etc::Trusted "$trusted";
Dir::Etc::TrustedParts "$trusted_parts";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Acquire::Languages "none";
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Dir::Cache::Archives "$dir/cache/archives";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::Etc::Preferences "$dir/preferences";
Dir::Etc::PreferencesParts "$dir/preferences.d";
Dir::Log "$dir/log";
Debug::NoLocking "true";
APT::Sandbox::User "$user";
CONF
  } > "$dir/apt.conf"
  echo "private apt state of $arch" > "$dir/.spritefw-apt-state"
}

# Checks DIR as the folder tool ME is to make or replace and prints it absolute. Refused with
# one line and status 1: an empty name, one that resolves to /, the working directory, the
# home folder or a folder above them, a file, and a non-empty folder that does not hold the
# tool's mark MARK (the file the tool writes into each folder it makes).
owned_folder() {
  local me=$1 mark=$2 dir=$3 abs here home
  if [ -z "$dir" ]; then
    echo "$me: the folder to make is named by an empty string" >&2
    return 1
  fi
  abs=$(realpath -m -- "$dir")
  here=$(pwd -P)
  home=$(realpath -m -- "${HOME:-/}")
  if [ "$abs" = / ] || [[ $here/ == "$abs"/* ]] || [[ $home/ == "$abs"/* ]]; then
    echo "$me: $dir is the working directory, the home folder or one above them; give a new folder" >&2
    return 1
  fi
  if [ -e "$abs" ] && [ ! -d "$abs" ]; then
    echo "$me: $dir exists and is not a folder" >&2
    return 1
  fi
  if [ -d "$abs" ] && [ ! -f "$abs/$mark" ] && [ -n "$(ls -A -- "$abs" 2>/dev/null)" ]; then
    echo "$me: $dir is not empty and was not made by $me; give a new folder" >&2
    return 1
  fi
  echo "$abs"
}

# A root unpacked from packages with dpkg -x, made usable in place (ROOT is the folder):
# absolute links are made to point inside it rather than into the host, and where the release
# ships everything under usr/ (Debian 13: the loader is usr/lib/ld-linux*), /bin, /sbin and
# /lib become the links of a merged /usr that base-files would make, since programs name their
# loader as /lib/ld-linux-*.so.*.
unpacked_root_fix_links() {
  local root=$1 link target top
  if compgen -G "$root/usr/lib/ld-linux*" >/dev/null; then
    for top in bin sbin lib; do
      [ -d "$root/usr/$top" ] || continue
      if [ -d "$root/$top" ] && [ ! -L "$root/$top" ]; then
        cp -a "$root/$top/." "$root/usr/$top/"
        rm -rf "${root:?}/$top"
      fi
      [ -e "$root/$top" ] || ln -s "usr/$top" "$root/$top"
    done
  fi
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case "$target" in
      /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$target")" "$link" ;;
    esac
  done < <(find "$root" -type l -print0)
}
