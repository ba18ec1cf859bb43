#!/usr/bin/env bash
# Every file or folder of the tree that the docs name (README.md, bench/README.md, docs/*.md,
# the manual pages) exists, so a moved file cannot leave a doc pointing at its old place.
# A word in capitals stands for any name (tools/pkg/make-bundle ARCH, cmake/toolchain-ARCH.cmake).
#   named_paths.sh SOURCE_DIR
set -euo pipefail
src=$(cd "${1:?usage: named_paths.sh SOURCE_DIR}" && pwd)

# The top folders whose paths the docs name; a path is one only where it starts a word (not
# inside build/docs/..., $dir/data or ~/x/tools).
tops='tools|tests|cmake|docs|bench|src|include|examples|fuzz|data'

# Prints "DOC: PATH" for each path named in DOC... that is not in the tree at ROOT.
#   missing_paths ROOT DOC...
missing_paths() {
  local root=$1 doc path pattern
  shift
  for doc in "$@"; do
    { grep -oE "(^|[^A-Za-z0-9_./\$}~-])(\./)?($tops)/[A-Za-z0-9_./*-]*" "$root/$doc" || true; } |
      sed -E 's#^[^a-z.]##; s#^\./##; s#[.]+$##; s#/+$##' | sort -u |
      while IFS= read -r path; do
        [ -e "$root/$path" ] && continue
        pattern=$(sed -E 's/[A-Z][A-Z0-9_]*/*/g' <<<"$path")
        [ "$pattern" != "$path" ] && compgen -G "$root/$pattern" >/dev/null && continue
        echo "$doc: $path"
      done
  done
}

# The check itself on a made-up tree: it names the missing paths, and only those.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools/pkg" "$work/docs"
touch "$work/tools/pkg/make-deb" "$work/tools/pkg/toolchain-armhf.cmake"
cat > "$work/docs/a.md" <<'EOF'
Run `tools/pkg/make-deb --arch ARCH`, or ./tools/pkg/make-deb. See tools/pkg/.
The file tools/pkg/toolchain-ARCH.cmake, then tools/old/legs.sh and `tools/pkg/gone`.
Inside build/tools/x, $dir/tools/y and ~/src/z nothing is named.
EOF
want=$'docs/a.md: tools/old/legs.sh\ndocs/a.md: tools/pkg/gone'
got=$(missing_paths "$work" docs/a.md)
if [ "$got" != "$want" ]; then
  printf 'FAIL: the check on its fixture found:\n%s\nnot:\n%s\n' "$got" "$want"
  exit 1
fi

cd "$src"
docs=(README.md bench/README.md docs/*.md docs/man/*)
missing=$(missing_paths "$src" "${docs[@]}")
if [ -n "$missing" ]; then
  echo "FAIL: the docs name paths that are not in the tree:"
  echo "$missing"
  exit 1
fi
echo "ok: every path the ${#docs[@]} docs name is in the tree"
