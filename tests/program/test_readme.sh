#!/usr/bin/env bash
# The README stays short and true: at most 120 lines, its sections in the order a new user
# needs them, its picture in the tree, and its minimal game byte for byte examples/minimal.cpp.
set -euo pipefail
: "${SOURCE_DIR:?}"
readme=$SOURCE_DIR/README.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

lines=$(wc -l <"$readme")
[ "$lines" -le 120 ] || fail "README.md has $lines lines, more than 120"

expected='## Keys|## Two commands|## The quick loop|## The minimal game|## Building a game|## Layout'
sections=$(grep '^## ' "$readme" | paste -sd '|')
[ "$sections" = "$expected" ] || fail "README.md's sections are '$sections', not '$expected'"

# The first C++ block, without its fences.
awk '/^```cpp$/ {inside = 1; next} inside && /^```$/ {exit} inside {print}' "$readme" >"${TMPDIR:-/tmp}/readme-minimal.$$"
if ! cmp -s "${TMPDIR:-/tmp}/readme-minimal.$$" "$SOURCE_DIR/examples/minimal.cpp"; then
  fail "README.md's minimal game differs from examples/minimal.cpp:"
  diff "${TMPDIR:-/tmp}/readme-minimal.$$" "$SOURCE_DIR/examples/minimal.cpp" | sed 's/^/  /'
fi
rm -f "${TMPDIR:-/tmp}/readme-minimal.$$"

# Its picture is in the tree, a PNG.
pictures=$(grep -o '^!\[[^]]*\]([^)]*)' "$readme" | sed 's/.*(\(.*\))$/\1/')
[ -n "$pictures" ] || fail "README.md shows no picture"
for picture in $pictures; do
  [ "$(head -c 8 "$SOURCE_DIR/$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "README.md shows $picture, which is not a PNG in the tree"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok: README.md has $lines lines, its sections in order, its minimal game is examples/minimal.cpp"
