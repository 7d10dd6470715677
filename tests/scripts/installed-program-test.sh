#!/usr/bin/env bash
# The program as a package installs it: unpacked into a temporary root, its folder read-only,
# started offscreen by a user with a fresh home, and (when the test runs as root) by root.
#   installed-program-test.sh PACKAGE.deb WINDOW_DRIVER.so ADMIN_PARAMETROS.xml
# The window driver (preloaded) answers the message boxes and presses "Consultar SAT"; what it
# prints is what the user would have seen.
set -uo pipefail
deb=$(realpath "$1") driver=$(realpath "$2") admin=$(realpath "$3")
passed=0 failed=0
check() { # name, condition...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
has() { grep -qF -- "$2" "$1"; }

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/root" || { echo "cannot unpack $deb"; exit 1; }
program=$work/root/usr/bin/brevant          # the menu's command: a link into the program folder
folder=$work/root/usr/lib/brevant
cp "$driver" "$work/driver.so"
mkdir -p "$work/opt"
cp "$folder/emulator/libsat_emulator.so" "$work/opt/libsat-fabricante.so"
chmod -R a-w "$work/root"
snapshot() { (cd "$work/root" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

# Root writes anywhere whatever the modes say: the program then runs as an ordinary user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
n=0
# run HOME_SETUP ARGS...: a new home; the output in $out, the exit code in $rc.
new_home() {
  n=$((n + 1)); home=$work/home$n
  runtime=$work/run$n
  mkdir -p "$home" "$runtime"
  chmod 700 "$runtime"
  [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$home" "$runtime"
  out=$work/out$n
}
extra_env=()
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$work/driver.so" \
    XDG_RUNTIME_DIR="$runtime" "${extra_env[@]}" "${as_user[@]}" "$program" "$@" >"$out" 2>&1 </dev/null
  rc=$?
}
data() { echo "$home/.local/share/brevant"; }
# What the program would have written (the toolkit may still cache fonts in the home).
nothing_of_ours() { test -z "$(find "$home" -path '*brevant*' -o -name '*.xml' -o -name '*.estado*')"; }
state() { echo "$home/.local/state/brevant"; }

# 1. No device library anywhere: the files are made in the user's data folder, the message
#    names the folders looked in, and the program ends.
new_home; run
check "no library: ends normally" test "$rc" -eq 0
check "no library: the message" has "$out" "caixa: Vorla - Programa de Ativação S@T: Erro: DLL não foi encotrada."
check "no library: where it was looked for" has "$out" "Procurada em: $folder, $(data)"
check "no library: Parametros.xml in the data folder" test -s "$(data)/Parametros.xml"
check "no library: ConfRede.xml in the data folder" test -s "$(data)/ConfRede.xml"

# 2. The maker's library by its own name: "Consultar SAT" reaches it.
new_home; run --biblioteca "$work/opt/libsat-fabricante.so"
check "library: ends normally" test "$rc" -eq 0
check "library: no message" bash -c "! grep -q '^caixa:' '$out'"
check "library: the caption carries the program's version" has "$out" "título: SAT - VORLA Ativação (64 bits) - Versão: 4.0.0.0"
check "library: Consultar SAT answered" has "$out" "operante: SAT em operação"
check "library: named on the home page" has "$out" "biblioteca: DLL: libsat-fabricante.so(64 bits) - Versão: 1.0.0.0"
check "library: Parametros.xml in the data folder" test -s "$(data)/Parametros.xml"

# 3. The simulated device shipped with the program keeps its state in the user's state folder.
new_home; run --simulado
check "simulado: Consultar SAT answered" has "$out" "operante: SAT em operação"
check "simulado: named on the home page" has "$out" "biblioteca: DLL: libsat_emulator.so(64 bits)"
check "simulado: state in the state folder" test -s "$(state)/libsat_emulator.so.estado"
check "simulado: sessions in the state folder" test -s "$(state)/libsat_emulator.so.estado.db"
new_home; extra_env=(XDG_STATE_HOME="$home/estado" XDG_DATA_HOME="$home/dados"); run --simulado; extra_env=()
check "XDG folders: Consultar SAT answered" has "$out" "operante: SAT em operação"
check "XDG folders: state in XDG_STATE_HOME" test -s "$home/estado/brevant/libsat_emulator.so.estado"
check "XDG folders: files in XDG_DATA_HOME" test -s "$home/dados/brevant/Parametros.xml"

# 4. A library named at start that does not load: its error, the program ends, nothing written.
new_home; run --biblioteca "$work/opt/nao-existe.so"
check "bad library: ends with 1" test "$rc" -eq 1
check "bad library: the load error with the path" has "$out" "caixa: Erro!: Erro ao carregar a DLL: $work/opt/nao-existe.so"
check "bad library: nothing written" nothing_of_ours

# 5. A data folder that cannot be made: a clear message, the program ends, nothing touched.
new_home; printf 'um arquivo' > "$home/.local"; [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$home/.local"
run
check "no data folder: ends with 1" test "$rc" -eq 1
check "no data folder: the message" has "$out" "Não foi possível criar a pasta dos arquivos do programa \"$(data)\""
check "no data folder: nothing written" nothing_of_ours
check "no data folder: the file in the way untouched" test "$(cat "$home/.local")" = "um arquivo"

# 6. Options that print and end need no display at all.
new_home
env -i PATH=/usr/bin:/bin HOME="$home" "${as_user[@]}" "$program" --help >"$out" 2>&1; rc=$?
check "help: ends with 0" test "$rc" -eq 0
check "help: lists the options" has "$out" "--biblioteca"
env -i PATH=/usr/bin:/bin HOME="$home" "${as_user[@]}" "$program" --version >"$out" 2>&1; rc=$?
check "version: ends with 0" test "$rc" -eq 0
check "version: the version" has "$out" "brevant 4.0.0.0"
env -i PATH=/usr/bin:/bin HOME="$home" "${as_user[@]}" "$program" --nao-existe >"$out" 2>&1; rc=$?
check "unknown option: ends with 2" test "$rc" -eq 2
check "unknown option: the usage" has "$out" "--simulado"
check "options: nothing written in the home" test -z "$(ls -A "$home")"

check "nothing written beside the program" test "$(snapshot)" = "$before"

# 6b. The installer's guide: its page, and one picture for every picture it shows.
guide=$work/root/usr/share/doc/brevant/guia
check "guide: the page" test -s "$guide/index.html"
pictures=$(grep -o '<img src="[^"]*"' "$guide/index.html" 2>/dev/null | sed 's/<img src="//; s/"$//')
check "guide: shows pictures" test -n "$pictures"
for picture in $pictures; do
  check "guide: $picture" test "$(head -c 8 "$guide/$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
done

# 7. An administrator's Parametros.xml beside the program is copied once for a new user.
chmod u+w "$folder"; cp "$admin" "$folder/Parametros.xml"; chmod a-w "$folder" "$folder/Parametros.xml"
before=$(snapshot)
new_home; run --simulado
check "administrator's defaults copied" cmp -s "$admin" "$(data)/Parametros.xml"

check "nothing written beside the program, defaults there" test "$(snapshot)" = "$before"

# 7b. The figures for Prometheus, as its own checker reads them.
new_home
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" BREVANT_CODIGO_ATIVACAO=12345678 "${as_user[@]}" \
  "$program" metricas --simulado >"$out" 2>&1 </dev/null; rc=$?
check "metricas: ends with 0" test "$rc" -eq 0
check "metricas: the device answered" grep -q '^brevant_sat_respondeu{numero_serie="[0-9]*"} 1$' "$out"
check "metricas: promtool check metrics" bash -c 'promtool check metrics <"$1"' _ "$out"

# 8. Root runs the program too (an installer with sudo, a service): its files and the simulated
#    device's state go to root's own folders, never beside the program, which root could write.
if [ "$(id -u)" -eq 0 ]; then
  saved_as_user=("${as_user[@]}"); as_user=()
  new_home; chown root:root "$home" "$runtime"; run --simulado
  check "root: Consultar SAT answered" has "$out" "operante: SAT em operação"
  check "root: Parametros.xml in the data folder" test -s "$(data)/Parametros.xml"
  check "root: ConfRede.xml in the data folder" test -s "$(data)/ConfRede.xml"
  check "root: the device's state in the state folder" test -s "$(state)/libsat_emulator.so.estado"
  check "root: the device's sessions in the state folder" test -s "$(state)/libsat_emulator.so.estado.db"
  new_home; chown root:root "$home" "$runtime"; run
  check "root, no library: Parametros.xml in the data folder" test -s "$(data)/Parametros.xml"
  check "root: nothing written beside the program" test "$(snapshot)" = "$before"
  as_user=("${saved_as_user[@]}")
fi

# 9. Qt's own texts in Portuguese; `brevant --help` names the commands; bash completes them.
check "package: depends on Qt's translations" bash -c "dpkg-deb -f '$deb' Depends | grep -q qt6-translations-l10n"
new_home; run
check "translations: a box's button" has "$out" "botões: OK"
new_home; run --simulado
check "translations: a confirmation's buttons" has "$out" "confirmação: OK | Cancelar"
new_home
env -i PATH=/usr/bin:/bin HOME="$home" "${as_user[@]}" "$program" --help >"$out" 2>&1
for command in consultar status logs sessao verificar metricas ativar associar rede bloquear desbloquear \
               desativar atualizar trocar-codigo sessao-fiscal fim-a-fim; do
  check "help: names $command" grep -q "^  $command " "$out"
done
completion=$work/root/usr/share/bash-completion/completions/brevant
check "completion: installed" test -f "$completion"
completed=$(env -i PATH=/usr/bin:/bin HOME="$home" "${as_user[@]}" bash --norc --noprofile -c \
  'source "$1"; COMP_WORDS=("$2" sta); COMP_CWORD=1; _brevant; echo "${COMPREPLY[*]}"' bash "$completion" "$program")
check "completion: brevant sta" test "$completed" = status
check "examples: the fleet playbook" test -f "$work/root/usr/share/doc/brevant/examples/ansible/brevant-frota.yml"

if [ "$failed" -ne 0 ]; then
  for f in "$work"/out*; do echo "== $f"; cat "$f"; done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
