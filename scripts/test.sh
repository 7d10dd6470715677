#!/usr/bin/env bash
# Sets up, builds both programs and runs every test of both builds, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-i386
export QT_QPA_PLATFORM=offscreen
status=0
for kind in 64 32; do
  # Tests on, whatever an earlier configuration of the folder said.
  bash scripts/build.sh "$kind" -DBREVANT_TESTS=ON
  name=SAT_x64.DLL; [ "$kind" = 32 ] && name=SAT.DLL
  bash scripts/place-device.sh "build/$kind" "$name"
  echo "== tests of the $kind-bit build"
  (cd "build/$kind" && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300) || status=1
done
exit $status
