#!/usr/bin/env bash
# Sets up and starts the 64-bit program on the simulated device.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh 64 -DBREVANT_TESTS=OFF
bash scripts/place-device.sh build/64 SAT_x64.DLL
exec build/64/brevant
