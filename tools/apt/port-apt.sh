# A private apt for one Debian port (sourced, not run): its own lists, cache and empty status
# file in a folder, from the host's mirror and suites, so packages of that port can be fetched
# without touching the host's dpkg state.
#   port_apt_setup ARCH DIR; port_apt apt-get ...
#   port_apt_config ARCH DIR: the same state without fetching the lists (PORT_APT_CONFIG).
# Needs host-apt-sources.sh sourced first.
port_apt_config() {
  local arch=$1 dir sources
  dir=$(realpath -m -- "$2")
  # The security archive carries no armel packages and nothing the framework needs.
  sources=$(host_sources | while IFS=$'\t' read -r uri suite comps signed trusted; do
    case "$suite" in *-security|*/updates) continue ;; esac
    case "$uri" in *security*) continue ;; esac
    printf '%s\t%s\t%s\t%s\t%s\n' "$uri" "$suite" "$comps" "$signed" "$trusted"
  done | sort -u)
  if [ -z "$sources" ]; then
    echo "port-apt: found no Debian source in the host's apt configuration" >&2
    return 1
  fi
  private_apt_state "$dir" "$arch" <<<"$sources" || return 1
  PORT_APT_CONFIG=$dir/apt.conf
}
port_apt_setup() {
  port_apt_config "$@" || return 1
  local dir=$2
  # Lists older than a day are fetched again.
  if [ -z "$(find "$dir/lists" -name '*Packages*' -mtime -1 -print -quit)" ]; then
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
