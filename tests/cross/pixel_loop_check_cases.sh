#!/usr/bin/env bash
# The pixel-loop check must pass clean loops and fail on each kind of forbidden call or
# instruction, on a missing function, a function without a loop, and a caller that does not
# call it.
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
    echo "ok: $want $* ($pattern)"
  fi
}

# What each forbidden loop shows, by target: soft-float helpers on armel, VFP instructions on
# armhf, FP instructions and hardware division on arm64 (whose long double is in software);
# words both GCC and clang emit (clang steps the index in double, GCC converts it each time).
# The target is read from the fixture's loader, not from the check's own probe.
case $(file -b "$binary") in
  *aarch64*) arch=arm64 ;;
  *ld-linux-armhf*) arch=armhf ;;
  *ld-linux.so.3*) arch=armel ;;
  *) echo "FAIL: $binary is not an armel, armhf or arm64 program: $(file -b "$binary")"; exit 1 ;;
esac
# function | what the check must name on armel | on armhf | on arm64 (one case per word)
cases=(
  "Fixture_FloatLoop|__aeabi_fmul __aeabi_i2f __aeabi_f2iz|vmul.f32 vcvt.f32.s32 vcvt.s32.f32|fmul scvtf fcvtzs"
  "Fixture_WideFloatLoop|__aeabi_dmul __aeabi_i2d __aeabi_d2iz|vmul.f64 vcvt.s32.f64|__multf3 __floatsitf __fixtfsi"
  "Fixture_LongDivideLoop|__aeabi_ldivmod|__aeabi_ldivmod|sdiv"
  "Fixture_DivideLoop|__aeabi_idiv|__aeabi_idiv|sdiv"
)
for entry in "${cases[@]}"; do
  # shellcheck disable=SC2034  # armel, armhf and arm64 are read through ${!arch}
  IFS='|' read -r fn armel armhf arm64 <<<"$entry"
  for name in ${!arch}; do
    expect fail "$name" "$fn"
  done
done

expect pass "OK: Fixture_IntegerLoop ($( [ $arch = arm64 ] && echo aarch64 || echo $arch ))" Fixture_IntegerLoop
expect pass "OK: Fixture_IntegerLoop" Fixture_IntegerLoop Fixture_SetupThenLoop
expect fail "no function named" Fixture_Missing
expect fail "contains no loop" Fixture_NoLoop
expect fail "does not call" Fixture_IntegerLoop Fixture_NoLoop

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
