#!/usr/bin/env bash
# Sets up, builds both programs and runs every test of both builds, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-i386
export QT_QPA_PLATFORM=offscreen
# Some kernels run no 32-bit programs: the 32-bit tests then run under the user-mode emulator.
runs_i386() {
  local probe
  probe=$(mktemp -d)
  printf 'int main(void) { return 0; }\n' > "$probe/p.c"
  gcc -m32 "$probe/p.c" -o "$probe/p" 2>/dev/null && "$probe/p" 2>/dev/null
  local ok=$?
  rm -rf "$probe"
  return $ok
}
status=0
for kind in 64 32; do
  extra=()
  if [ "$kind" = 32 ] && ! runs_i386; then
    echo "== this kernel runs no 32-bit programs: the 32-bit tests run under qemu-i386"
    extra+=(-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-i386)
  fi
  # Tests on, whatever an earlier configuration of the folder said.
  bash scripts/build.sh "$kind" -DBREVANT_TESTS=ON "${extra[@]}"
  name=SAT_x64.DLL; [ "$kind" = 32 ] && name=SAT.DLL
  bash scripts/place-device.sh "build/$kind" "$name"
  echo "== tests of the $kind-bit build"
  (cd "build/$kind" && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300) || status=1
done
exit $status
