#!/usr/bin/env bash
# Sets up and starts the 64-bit program on the simulated device.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the program and the simulated device: the folder's test settings stay as the test
# command left them.
BREVANT_TARGETS="brevant sat_emulator" bash scripts/build.sh 64
bash scripts/place-device.sh build/64 SAT_x64.DLL
exec build/64/brevant
