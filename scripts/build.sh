#!/usr/bin/env bash
# Builds one deliverable: scripts/build.sh 64|32|asan [extra cmake arguments].
# Each build folder is that program's exe folder: build/64/brevant, build/32/brevant.
# BREVANT_TARGETS="a b" builds only those targets (the run command builds no tests).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=$1; shift
dir=build/$kind
# Line tables only (-g1): a backtrace still names files and lines, and the whole build takes
# about a third less time than with full debug information (the test command builds twice).
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
case "$kind" in
  64) ;;
  32) args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i386.cmake") ;;
  asan) args+=(-DCMAKE_BUILD_TYPE=Debug
               "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
               "-DCMAKE_C_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
               "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
               "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined") ;;
  *) echo "usage: $0 64|32|asan" >&2; exit 2 ;;
esac
# ccache, where installed, shares compiled objects between build folders and clones.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" "${args[@]}" "$@" >/dev/null
targets=()
for t in ${BREVANT_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
