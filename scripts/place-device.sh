#!/usr/bin/env bash
# Puts the simulated device beside a built program under the name that build loads:
#   scripts/place-device.sh BUILD_DIR NAME
# A simulated device already there is replaced when the build made a newer one; a maker's
# library (any device file that is not the simulated device) is never touched, and then nothing
# is placed, since the program would load the maker's library anyway.
set -euo pipefail
dir=$1 name=$2
new=$dir/emulator/libsat_emulator.so
target=$dir/$name
# Only the simulated device exports its test controls.
is_simulated() { grep -qa 'SatEmu_ForceNextAnswer' "$1"; }
for f in "$dir/SAT_x64.DLL" "$dir/SAT.DLL"; do
  if [ -e "$f" ] && ! { [ -f "$f" ] && is_simulated "$f"; }; then
    exit 0
  fi
done
if [ -f "$target" ] && cmp -s "$new" "$target"; then
  exit 0
fi
cp "$new" "$target.new"
mv -f "$target.new" "$target"
