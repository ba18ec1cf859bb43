#!/usr/bin/env bash
# tools/testing/copy-tree, the copy the legs that run the suite elsewhere start from: from a
# tree without git metadata (a release tarball, git archive's output) it copies every file but
# build folders and what .gitignore ignores, names with spaces included; from a git checkout
# it copies the committed tree. And this tree itself, its git metadata left out, copies to
# exactly `git ls-files`.
#   copy_tree_cases.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
tool=$src/tools/testing/copy-tree
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
listing() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }
check() {
  local name=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then
    echo "ok: $name: $(grep -c . <<<"$got") files"
  else
    fail "$name: the copy differs (< copied, > expected):"
    diff <(echo "$got") <(echo "$want") || true
  fi
}
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org

# A small tree as a tarball gives it, with the build folders and leftovers a run leaves.
fixture=$work/tarball/tree
mkdir -p "$fixture/src/game" "$fixture/docs/man" "$fixture/build/CMakeFiles" "$fixture/build-deb-armhf/packages" \
         "$fixture/tests/build-inner" "$fixture/tools/__pycache__" "$fixture/data"
cp "$src/.gitignore" "$fixture/.gitignore"
for f in README.md src/game/game.cpp docs/man/tool.1 "data/level one.txt" test.sh docs/building.md; do
  echo "$f" > "$fixture/$f"
done
ln -s game.cpp "$fixture/src/game/link.cpp"
for f in build/CMakeCache.txt build-deb-armhf/packages/x.deb tests/build-inner/a.o src/game/game.o \
         tools/__pycache__/t.cpython-311.pyc sdlaudio.raw build-legs.stamp; do
  echo "$f" > "$fixture/$f"
done
want='.gitignore
README.md
data/level one.txt
docs/building.md
docs/man/tool.1
src/game/game.cpp
src/game/link.cpp
test.sh'
out=$(bash "$tool" "$fixture" "$work/tarball/copy")
[[ "$out" == *"no git checkout here"* ]] || fail "tarball: the tool says '$out'"
check "a tree without git metadata" "$(listing "$work/tarball/copy")" "$want"
[ "$(cat "$work/tarball/copy/data/level one.txt")" = "data/level one.txt" ] || fail "tarball: a file's content changed"
[ -L "$work/tarball/copy/src/game/link.cpp" ] || fail "tarball: the link was not copied as a link"

# The same tree inside an unrelated repository is still copied from its files.
git init -q "$work/tarball"
out=$(bash "$tool" "$fixture" "$work/inside")
[[ "$out" == *"no git checkout here"* ]] || fail "inside another repository: the tool says '$out'"
check "a tree without git metadata inside another repository" "$(listing "$work/inside")" "$want"

# A checkout of its own: the committed files only, not what is merely lying in the folder.
git init -q "$work/checkout"
cp -R "$fixture"/. "$work/checkout"/
(cd "$work/checkout" && git add -A && git commit -qm fixture && echo new > untracked.txt && echo changed > README.md)
out=$(bash "$tool" "$work/checkout" "$work/from-git")
[[ "$out" == *"git HEAD"* ]] || fail "checkout: the tool says '$out'"
check "a git checkout" "$(listing "$work/from-git")" "$want"
[ "$(cat "$work/from-git/README.md")" = README.md ] || fail "checkout: the copy is not the committed README.md"

# A destination that holds files is refused.
mkdir "$work/full" && echo x > "$work/full/x"
if bash "$tool" "$fixture" "$work/full" 2>/dev/null; then fail "a destination with files was accepted"; fi

# This tree, as a release tarball of it would be: git ls-files' files without git metadata,
# beside a build folder; its copy is exactly git ls-files.
if tracked=$(git -C "$src" ls-files 2>/dev/null) && [ -n "$tracked" ]; then
  mkdir "$work/release"
  (cd "$src" && git ls-files -z | tar -c --null --no-recursion -T -) | tar -x -C "$work/release"
  mkdir -p "$work/release/build-x/CMakeFiles" && echo x > "$work/release/build-x/CMakeFiles/cache"
  bash "$tool" "$work/release" "$work/release-copy" >/dev/null
  check "this tree without its git metadata" "$(listing "$work/release-copy")" "$(LC_ALL=C sort <<<"$tracked")"
else
  echo "this tree has no git metadata here: its own copy is not compared with git ls-files"
fi
[ "$failures" = 0 ] && echo "ok: copy-tree from files and from git"
exit $(( failures > 0 ))
