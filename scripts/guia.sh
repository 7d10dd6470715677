#!/usr/bin/env bash
# Makes the installer's guide with pictures of the real program:  scripts/guia.sh BUILD_DIR OUT_DIR
# The program of BUILD_DIR runs under Xvfb on a new simulated device in a temporary folder, with
# a new home: the picture driver (docs/guia/guia_driver.cpp, preloaded) opens the pages one after
# the other and grabs the window. OUT_DIR then holds docs/guia/index.html, its style sheet and one
# PNG per picture below. Fails, naming it, when a picture is missing.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
build=$(realpath "$1")
out=$2

# The pictures, in the order they are taken: NAME:OBJECT, OBJECT being a side-bar button or a
# dialog that the next button shows (taken filled in, before it is confirmed). The guide shows
# every NAME.png; a test holds the two lists together.
pictures=(
  inicio:BtnPrincipal
  ativacao:BtnAtivacao
  associacao:BtnAssocAssin
  rede:BtnConfRede
  testes:BtnTestefimafim
  codigo:TFValida
  status:BitBtnStatus
  logs:BitLogs
  bloqueio:BtnBloquearSAT
  troca-codigo:BtnCodAtivacao
  atualizacao:BitAtualizaSW
)

# Built when the folder is a configured build that lacks them (a packaging build has them all).
program=$build/brevant
window=$build/libbrevant_window.so
emulator=$build/emulator/libsat_emulator.so
driver=$build/docs/guia/libbrevant_guia_driver.so
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target brevant sat_emulator brevant_guia_driver >/dev/null
fi
for f in "$program" "$window" "$emulator" "$driver"; do
  [ -f "$f" ] || { echo "guia.sh: $f is missing" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "guia.sh: xvfb-run is missing (Debian's xvfb and xauth)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A writable exe folder of its own keeps every file of the program and of the device there.
exe=$work/programa
mkdir -p "$exe" "$work/home" "$work/run" "$work/fotos"
chmod 700 "$work/run"
cp "$program" "$exe/brevant"
cp "$window" "$exe/" # the window's library, which the program loads from its own folder
runner=()
preload=(LD_PRELOAD="$driver")
if [ "$(od -An -tx1 -j4 -N1 "$program" | tr -d ' ')" = 01 ]; then
  cp "$emulator" "$exe/SAT.DLL"
  # A kernel that runs no 32-bit programs: under the user-mode emulator, as the tests run,
  # with the driver preloaded into the emulated program only.
  if ! "$exe/brevant" --version >/dev/null 2>&1; then
    runner=(qemu-i386 -cpu Nehalem -E LD_PRELOAD="$driver")
    preload=()
  fi
else
  cp "$emulator" "$exe/SAT_x64.DLL"
fi

# Fixed screen, fonts and scale, no desktop settings: the same pictures on every machine.
status=0
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_STATE_HOME="$work/home/.local/state" XDG_CACHE_HOME="$work/home/.cache" \
  LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 QEMU_CPU=Nehalem \
  BREVANT_GUIA_SAIDA="$work/fotos" BREVANT_GUIA_FOTOS="${pictures[*]}" BREVANT_GUIA_CODIGO=12345678 \
  timeout 300 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  env "${preload[@]}" "${runner[@]}" "$exe/brevant" >"$work/saida" 2>&1 </dev/null || status=$?

missing=()
for p in "${pictures[@]}"; do
  [ -s "$work/fotos/${p%%:*}.png" ] || missing+=("${p%%:*}.png")
done
if [ "$status" -ne 0 ] || [ ${#missing[@]} -ne 0 ]; then
  cat "$work/saida" >&2
  echo "guia.sh: the program ended with $status; pictures missing: ${missing[*]:-none}" >&2
  exit 1
fi

mkdir -p "$out"
rm -f "$out"/*.png
cp "$src/docs/guia/index.html" "$src/docs/guia/guia.css" "$work"/fotos/*.png "$out"/
chmod 644 "$out"/*
echo "guide with ${#pictures[@]} pictures in $out"
