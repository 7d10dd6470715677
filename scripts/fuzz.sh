#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for a bounded time on its seed corpus:
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# A finding stops the run with its reproducer (crash-*, leak-*, timeout-*) in build/fuzz/findings;
# fix the bug, then add the reproducer to fuzz/corpus/<target>/ as a regression case.
# Longer runs: scripts/fuzz.sh 3600 fuzz_reactions (new inputs found go to build/fuzz/corpus/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
all=(fuzz_extract_strings fuzz_parametros fuzz_format_xml fuzz_logs fuzz_emulator_sale fuzz_reactions)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

dir=build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Line tables only: a finding's stack still names files and lines, and the build is faster.
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_FUZZ=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DBREVANT_TESTS=OFF -DBREVANT_WERROR=OFF "${launcher[@]}" >/dev/null
build=()
for t in "${targets[@]}"; do build+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${build[@]}"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$dir/findings"
status=0
for t in "${targets[@]}"; do
  work="$dir/corpus/$t"
  mkdir -p "$work"
  echo "== $t: $seconds s"
  # The window's target keeps one window for the whole run: Qt's objects alive at exit are no leak.
  leaks=1; [ "$t" = fuzz_reactions ] && leaks=0
  export ASAN_OPTIONS=${BREVANT_ASAN_OPTIONS:-detect_leaks=$leaks}
  # New inputs go to the build folder; the repository's seeds are read only.
  if ! "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -max_len=65536 \
       -artifact_prefix="$dir/findings/$t-" -print_final_stats=1 "$work" "fuzz/corpus/$t" 2>"$dir/$t.log"; then
    tail -n 60 "$dir/$t.log"
    echo "!! $t found a fault; reproducer in $dir/findings/" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done )' "$dir/$t.log" || tail -n 3 "$dir/$t.log"
  fi
done
exit $status
