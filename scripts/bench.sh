#!/usr/bin/env bash
# Builds what the measurements need and prints every figure, with its ratio to the floor:
#   bash scripts/bench.sh [RUNS]      (RUNS: start-up runs per program, default 15)
# Start-up of the 64-bit and 32-bit programs beside a minimal Qt Widgets program built with the
# same flags; formatXml and session numbers; the log page; the simulated device's store;
# the command line against a bare Qt Core caller of a do-nothing device library.
# Headless (QT_QPA_PLATFORM=offscreen); start-up and the log page once more with the
# accessibility bus on, under Xvfb. Never run by scripts/test.sh or CI.
set -euo pipefail
cd "$(dirname "$0")/.."

# The command line's part alone, on a built folder and a program (the full run calls it; run
# it by hand to measure another build's program):
#   bash scripts/bench.sh --commands BUILD_DIR PROGRAM [RUNS]
# `consultar` against the floor (and the floor linked to Qt Widgets too); `logs` of 16 and 64 MB
# to standard output, with -o and with --superlog, against decoding the field and writing it.
if [ "${1:-}" = --commands ]; then
  build=$2 program=$3 runs=${4:-21}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run BREVANT_CODIGO_ATIVACAO=12345678
  library=$work/libnull_sat.so floor=$build/bench/bench_command_floor
  cp "$build/bench/libbench_null_sat.so" "$library"
  "$build/bench/bench_commands" "$runs" \
    "floor consultar=$floor consultar $library" \
    "floor linked to Qt Widgets@floor consultar=$build/bench/bench_command_floor_widgets consultar $library" \
    "brevant consultar@floor consultar=$program consultar --biblioteca $library"
  for mb in 16 64; do
    "$build/bench/bench_commands" make-logs "$work/logs$mb" "$mb"
    echo
    BREVANT_BENCH_LOGS=$work/logs$mb "$build/bench/bench_commands" 5 \
      "floor logs $mb MB=$floor logs $library > $work/out" \
      "floor logs $mb MB to a file=$floor logs $library $work/file" \
      "brevant logs $mb MB@floor logs $mb MB=$program logs --biblioteca $library > $work/out" \
      "brevant logs --superlog $mb MB@floor logs $mb MB=$program logs --superlog --biblioteca $library > $work/out" \
      "brevant logs -o $mb MB@floor logs $mb MB to a file=$program logs --biblioteca $library -o $work/file"
  done
  exit 0
fi
runs=${1:-15}
export QT_QPA_PLATFORM=offscreen
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
fi

BREVANT_TARGETS="brevant sat_emulator bench_floor bench_startup bench_inner bench_logs emulator_storage_benchmark
                 bench_command_floor bench_command_floor_widgets bench_null_sat bench_commands" \
  bash scripts/build.sh 64 -DBREVANT_BENCH=ON >/dev/null
BREVANT_TARGETS="brevant sat_emulator bench_floor" bash scripts/build.sh 32 -DBREVANT_BENCH=ON >/dev/null

# Runs a command as a screen reader user's program runs: on a display of its own (Xvfb), with a
# session bus of its own and on it the accessibility bus with its registry,
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
with_accessibility_bus() {
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- bash -c '
      /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & launcher=$!
      for _ in $(seq 50); do
        address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null \
                  | sed -n "s/.*string \"\(.*\)\"/\1/p")
        [ -n "$address" ] && break
        sleep 0.1
      done
      # The registry starts on its bus when first asked for; ask now, so it runs before the program.
      dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
        org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || echo "   (the AT-SPI registry did not answer)"
      "$@"
      status=$?
      kill $launcher 2>/dev/null
      exit $status' bash "$@" 2> >(grep -v -e "^dbus-daemon" -e "^SpiRegistry" >&2)
}

# Each program starts from its own folder, as a user's copy would, the simulated device beside it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in 64 32; do
  name=SAT_x64.DLL; [ "$kind" = 32 ] && name=SAT.DLL
  mkdir -p "$work/program$kind" "$work/floor$kind"
  cp "build/$kind/brevant" "build/$kind/libbrevant_window.so" "$work/program$kind/"
  cp "build/$kind/emulator/libsat_emulator.so" "$work/program$kind/$name"
  cp "build/$kind/bench/bench_floor" "$work/floor$kind/bench_floor"
done

echo "== Brevant performance, $(date -u +%Y-%m-%d), $(nproc) cores, $(. /etc/os-release; echo "$PRETTY_NAME")"
echo "   load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== Start-up: exec to the first paint of the window, and peak resident memory"
echo "   floors: a Qt Widgets window of the same size, empty, and with one line of text"
# A kernel without 32-bit support refuses the 32-bit programs: say so, and measure the rest.
kinds=(64)
if (cd "$work/floor32" && BREVANT_FIRST_PAINT_PROBE=1 timeout 60 ./bench_floor >/dev/null 2>&1); then
  kinds+=(32)
else
  echo "   32-bit: not measured, this machine does not run 32-bit programs (built, but exec fails)"
fi
programs=()
for kind in "${kinds[@]}"; do
  programs+=("program $kind-bit=$work/program$kind/brevant" "floor $kind-bit=$work/floor$kind/bench_floor"
             "floor with text $kind-bit=$work/floor$kind/bench_floor,text")
done
build/64/bench/bench_startup "$runs" "${programs[@]}"
# Instructions to the first paint: one run each under callgrind, unmoved by the machine's load.
# Thread by thread: the first builds and paints the window, the others run beside it (the
# program's device library loads on one of its own).
if command -v valgrind >/dev/null; then
  echo
  echo "   instructions to the first paint (callgrind, one run each):"
  for kind in "${kinds[@]}"; do
    declare -A count=() window=()
    for what in program floor text; do
      dir=$work/program$kind exe=brevant arg=
      [ "$what" != program ] && dir=$work/floor$kind exe=bench_floor
      [ "$what" = text ] && arg=text
      rm -f "$work"/callgrind.*
      (cd "$dir" && BREVANT_FIRST_PAINT_PROBE=1 valgrind --tool=callgrind --separate-threads=yes \
          --callgrind-out-file="$work/callgrind.%p" ./"$exe" $arg >/dev/null 2>&1)
      window[$what]=$(sed -n 's/^summary: //p' "$work"/callgrind.*-01)
      count[$what]=$(cat "$work"/callgrind.*-* | sed -n 's/^summary: //p' | awk '{ s += $1 } END { print s }')
    done
    awk -v k="$kind" -v p="${count[program]}" -v f="${count[floor]}" -v t="${count[text]}" \
        -v pw="${window[program]}" -v fw="${window[floor]}" -v tw="${window[text]}" 'BEGIN {
      printf "   %s-bit: program %.1f M, floor %.1f M, floor with text %.1f M; program / floor %.2f, program / floor with text %.2f\n",
             k, p / 1e6, f / 1e6, t / 1e6, p / f, p / t
      printf "   the window'"'"'s thread alone: program %.1f M, floor %.1f M, floor with text %.1f M; program / floor %.2f, program / floor with text %.2f\n",
             pw / 1e6, fw / 1e6, tw / 1e6, pw / fw, pw / tw }'
    unset count window
  done
fi
echo
echo "== Start-up on a display with the accessibility bus on, as a screen reader user runs it"
echo "   (Xvfb, an AT-SPI registry, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
with_accessibility_bus build/64/bench/bench_startup "$runs" "${programs[@]}"
echo
echo "== CF-e formatting and session numbers"
build/64/bench/bench_inner --benchmark_counters_tabular=true
echo
echo "== Log page: 16 and 64 MB logs, both modes, against filling the memo in one go"
build/64/bench/bench_logs
echo
echo "== Log page with the accessibility bus on, as a screen reader user runs it"
echo "   (Xvfb, an AT-SPI registry, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1): 16 MB logs"
with_accessibility_bus build/64/bench/bench_logs --benchmark_filter="BM_(FillInOneGo|Extract)/16/" --memory=0
echo
echo "== Command line: whole runs against a bare Qt Core caller of a do-nothing library"
bash scripts/bench.sh --commands build/64 "$work/program64/brevant"
echo
echo "== Simulated device: 100 stored sales of 500 items"
build/64/bench/emulator_storage_benchmark --benchmark_counters_tabular=true
echo
echo "   load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
