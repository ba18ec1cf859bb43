# The Debian sources the host's apt is configured with (sourced, not run), so that tools
# that fetch packages use the host's mirror and never name one themselves.
# host_sources prints one line per source and suite: URI, suite, components and signed-by
# option, tab-separated; it reads the one-line and the deb822 formats.
host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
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
        signed = ""
        n = split(opts, o, " ")
        for (k = 1; k <= n; k++) if (o[k] ~ /^signed-by=/) signed = " " o[k]
        print uri "\t" suite "\t" substr(comps, 2) "\t" substr(signed, 2)
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; comment lines are dropped.
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (a = 1; a <= n; a++) for (b = 1; b <= m; b++)
            print u[a] "\t" s[b] "\t" comps "\t" (signed == "" ? "" : "signed-by=" signed)
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0
        else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0
        else if (key == "components") comps = $0
        else if (key == "signed-by") signed = $0
        else if (key == "enabled") enabled = tolower($0)
      }
      END { flush() }' "$f"
  done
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
