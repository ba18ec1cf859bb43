# A private apt for one Debian port (sourced, not run): its own lists, cache and empty status
# file in a folder, from the host's mirror and suites, so packages of that port can be fetched
# without touching the host's dpkg state.
#   port_apt_setup ARCH DIR; port_apt apt-get ...
#   port_apt_config ARCH DIR: the same state without fetching the lists (PORT_APT_CONFIG).
#   PORT_APT_SUITE=SUITE: another release than the host's (its suite and -updates renamed).
#   PORT_APT_TYPES=deb-src: source packages only (for apt-get source), from a deb822 file of
#   Types: deb-src made from the host's entries.
# Needs host-apt-sources.sh sourced first.
port_apt_config() {
  local arch=$1 dir=$2 suite=${PORT_APT_SUITE:-} types=${PORT_APT_TYPES:-deb} host_suite=''
  [ -z "$suite" ] || host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/etc/preferences.d" \
           "$dir/etc/sources.list.d" "$dir/log"
  dir=$(cd "$dir" && pwd)
  : > "$dir/status"
  # The security archive carries no armel packages and nothing the framework needs.
  host_sources | while IFS=$'\t' read -r uri name comps signed; do
    case "$name" in *-security|*/updates) continue ;; esac
    case "$uri" in *security*) continue ;; esac
    if [ -n "$suite" ]; then
      case "$name" in "$host_suite") name=$suite ;; "$host_suite-updates") name=$suite-updates ;; *) continue ;; esac
    fi
    printf '%s\t%s\t%s\t%s\n' "$uri" "$name" "$comps" "$signed"
  done | sort -u > "$dir/host-entries"
  : > "$dir/sources.list"
  rm -f "$dir/etc/sources.list.d/source-packages.sources"
  if [ "$types" = deb-src ]; then
    while IFS=$'\t' read -r uri name comps signed; do
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$name" "$comps"
      [ -z "$signed" ] || printf 'Signed-By: %s\n' "${signed#signed-by=}"
      echo
    done < "$dir/host-entries" > "$dir/etc/sources.list.d/source-packages.sources"
  else
    while IFS=$'\t' read -r uri name comps signed; do
      echo "deb [arch=$arch${signed:+ $signed}] $uri $name $comps"
    done < "$dir/host-entries" > "$dir/sources.list"
  fi
  if [ ! -s "$dir/host-entries" ]; then
    echo "port-apt: found no Debian source in the host's apt configuration" >&2
    return 1
  fi
  # Read after the host's apt.conf.d: its access settings stay, its hooks (which act on the
  # host's own cache and databases) do not run.
  cat > "$dir/apt.conf" <<CONF
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Post-Invoke;
#clear DPkg::Pre-Invoke;
#clear DPkg::Pre-Install-Pkgs;
#clear Acquire::IndexTargets::deb::DEP-11;
#clear Acquire::IndexTargets::deb::DEP-11-icons;
#clear Acquire::IndexTargets::deb::DEP-11-icons-small;
#clear Acquire::IndexTargets::deb::DEP-11-icons-hidpi;
#clear Acquire::IndexTargets::deb::CNF;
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
Dir::Etc::SourceParts "$dir/etc/sources.list.d";
Dir::Etc::Preferences "$dir/etc/preferences";
Dir::Etc::PreferencesParts "$dir/etc/preferences.d";
Dir::Log "$dir/log";
Debug::NoLocking "true";
APT::Sandbox::User "$(id -un)";
CONF
  PORT_APT_CONFIG=$dir/apt.conf
}
port_apt_setup() {
  port_apt_config "$@" || return 1
  local dir=$2
  # Lists older than a day are fetched again.
  if [ -z "$(find "$dir/lists" \( -name '*Packages*' -o -name '*Sources*' \) -mtime -1 -print -quit)" ]; then
    port_apt apt-get update -qq
  fi
}
port_apt() { APT_CONFIG="$PORT_APT_CONFIG" DEBIAN_FRONTEND=noninteractive "$@"; }

# The Debian architecture of a GNU triplet and back.
port_of_triplet() {
  case "$1" in
    x86_64-linux-gnu) echo amd64 ;; arm-linux-gnueabi) echo armel ;;
    arm-linux-gnueabihf) echo armhf ;; aarch64-linux-gnu) echo arm64 ;; *) return 1 ;;
  esac
}
triplet_of_port() {
  case "$1" in
    amd64) echo x86_64-linux-gnu ;; armel) echo arm-linux-gnueabi ;;
    armhf) echo arm-linux-gnueabihf ;; arm64) echo aarch64-linux-gnu ;; *) return 1 ;;
  esac
}
