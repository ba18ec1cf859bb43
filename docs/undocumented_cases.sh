#!/usr/bin/env bash
# The reference's Doxyfile must pass the installed headers and fail when one of them has
# an undocumented function, constant or field, or a broken command.
#   undocumented_cases.sh DOXYGEN DOXYFILE
set -uo pipefail
doxygen=$1 doxyfile=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect pass|fail NAME HEADER_TEXT PATTERN: runs the Doxyfile with one more header.
expect() {
  local want=$1 name=$2 text=$3 pattern=$4 out status
  printf '%s\n' "$text" >"$work/$name.h"
  out=$( (cat "$doxyfile"; echo "INPUT += $work/$name.h"; echo "OUTPUT_DIRECTORY = $work/out-$name") |
         "$doxygen" - 2>&1)
  status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: $name should pass:"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $status -eq 0 ] || ! grep -q -- "$pattern" <<<"$out"; }; then
    echo "FAIL: $name should fail naming '$pattern' (exit $status):"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok: $want $name"
  fi
}

expect pass documented '/// \file
/// A documented header.

/// Does one thing.
void Fixture_Documented();' ""
expect fail function '/// \file
/// A header with one undocumented function.

void Fixture_Undocumented();' "Fixture_Undocumented"
expect fail constant '/// \file
/// A header with an undocumented constant.

constexpr int FIXTURE_LIMIT = 3;' "FIXTURE_LIMIT"
expect fail field '/// \file
/// A header with an undocumented field.

/// A record.
struct FixtureRecord {
    int documented; ///< Documented.
    int bare;
};' "bare"
expect fail command '/// \file
/// A header with a broken command.

/// Does a thing \unknowncommand here.
void Fixture_Broken();' "unknowncommand"

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
