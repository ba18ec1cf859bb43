#!/usr/bin/env bash
# The pixel-loop check must pass clean loops and fail on each kind of forbidden call,
# on a missing function, a function without a loop, and a caller that does not call it.
#   pixel_loop_check_cases.sh CHECK OBJDUMP FIXTURE_BINARY
set -uo pipefail
check=$1 objdump=$2 binary=$3
failures=0

expect() {
  local want=$1 pattern=$2
  shift 2
  local out status
  out=$(bash "$check" "$objdump" "$binary" "$@" 2>&1)
  status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: check $* should pass, exit $status:"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && [ $status -ne 1 ]; then
    echo "FAIL: check $* should fail with 1, exit $status:"; echo "$out"; failures=$((failures + 1))
  elif ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: check $* does not say '$pattern':"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok: $want $*"
  fi
}

expect pass "OK: Fixture_IntegerLoop" Fixture_IntegerLoop
expect pass "OK: Fixture_IntegerLoop" Fixture_IntegerLoop Fixture_SetupThenLoop
expect fail "__aeabi_fmul" Fixture_FloatLoop
expect fail "__aeabi_i2f" Fixture_FloatLoop
expect fail "__aeabi_f2iz" Fixture_FloatLoop
expect fail "__aeabi_ldivmod" Fixture_LongDivideLoop
expect fail "__aeabi_idiv" Fixture_DivideLoop
expect fail "no function named" Fixture_Missing
expect fail "contains no loop" Fixture_NoLoop
expect fail "does not call" Fixture_IntegerLoop Fixture_NoLoop

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
