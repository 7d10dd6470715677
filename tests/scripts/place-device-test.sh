#!/usr/bin/env bash
# The run command's device placement: a rebuilt simulated device replaces the old one; a
# maker's library is never touched.  Usage: place-device-test.sh SCRIPT EMULATOR_LIBRARY
set -uo pipefail
script=$1 emulator=$2
passed=0 failed=0
check() { # name, condition...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
fresh() {
  work=$(mktemp -d)
  mkdir -p "$work/emulator"
  cp "$emulator" "$work/emulator/libsat_emulator.so"
}

# Nothing there yet: the device is placed.
fresh
bash "$script" "$work" SAT_x64.DLL
check "placed when absent" cmp -s "$work/emulator/libsat_emulator.so" "$work/SAT_x64.DLL"
rm -rf "$work"

# An older simulated device (same exports, other bytes) is replaced by the rebuilt one.
fresh
{ cat "$emulator"; printf 'older build'; } > "$work/SAT_x64.DLL"
bash "$script" "$work" SAT_x64.DLL
check "older simulated device replaced" cmp -s "$work/emulator/libsat_emulator.so" "$work/SAT_x64.DLL"
check "no temporary file left" test ! -e "$work/SAT_x64.DLL.new"
rm -rf "$work"

# A maker's library under either name is left as it is, and nothing is added beside it.
for maker in SAT_x64.DLL SAT.DLL; do
  fresh
  printf 'a maker library' > "$work/$maker"
  bash "$script" "$work" SAT_x64.DLL
  check "maker $maker untouched" test "$(cat "$work/$maker")" = "a maker library"
  if [ "$maker" = SAT.DLL ]; then
    check "nothing placed beside maker SAT.DLL" test ! -e "$work/SAT_x64.DLL"
  fi
  rm -rf "$work"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
