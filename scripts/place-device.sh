#!/usr/bin/env bash
# Puts the simulated device beside a built program, under the name that build loads, unless a
# device library is already there (a maker's library is never replaced).
set -euo pipefail
dir=$1 name=$2
if [ -e "$dir/SAT_x64.DLL" ] || [ -e "$dir/SAT.DLL" ]; then
  exit 0
fi
cp "$dir/emulator/libsat_emulator.so" "$dir/$name"
