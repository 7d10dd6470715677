#!/usr/bin/env bash
# Sets up, builds both programs and runs every test of both builds, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-i386 --with-package
export QT_QPA_PLATFORM=offscreen
# The installed-program test builds the amd64 package: a Release build, here with warnings as
# errors, so a new compiler's warning at -O3 shows here before it reaches a packager.
export BREVANT_WERROR=ON
# Some kernels run no 32-bit programs. There the 32-bit tests run under the user-mode emulator
# qemu-i386 (Debian's qemu-user), which also lists them at build time.
runs_i386() {
  local probe
  probe=$(mktemp -d)
  printf 'int main(void) { return 0; }\n' > "$probe/p.c"
  gcc -m32 "$probe/p.c" -o "$probe/p" 2>/dev/null && "$probe/p" 2>/dev/null
  local ok=$?
  rm -rf "$probe"
  return $ok
}
# Debian's qemu 7.2 mis-emulates the AVX2 masked moves that Qt's drawing code picks at run
# time; an emulated processor without AVX (with SSE4.2) avoids them. Set for every 32-bit run:
# a kernel whose binfmt_misc hands i386 programs to qemu emulates them too, and a real
# processor ignores the variable.
qemu_cpu=Nehalem
status=0
for kind in 64 32; do
  # Warnings are errors where we build; a user's or packager's build does not need that.
  extra=(-DBREVANT_WERROR=ON)
  if [ "$kind" = 32 ]; then
    export QEMU_CPU=$qemu_cpu
    if runs_i386; then
      extra+=(-DCMAKE_CROSSCOMPILING_EMULATOR=)
    else
      echo "== this kernel runs no 32-bit programs: the 32-bit tests run emulated (qemu-i386, processor $qemu_cpu)"
      extra+=("-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-i386;-cpu;$qemu_cpu")
    fi
  fi
  # Tests on, whatever an earlier configuration of the folder said.
  bash scripts/build.sh "$kind" -DBREVANT_TESTS=ON "${extra[@]}"
  name=SAT_x64.DLL; [ "$kind" = 32 ] && name=SAT.DLL
  bash scripts/place-device.sh "build/$kind" "$name"
  echo "== tests of the $kind-bit build"
  (cd "build/$kind" && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600) || status=1
done
exit $status
