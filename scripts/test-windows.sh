#!/usr/bin/env bash
# Builds KVR Desktop for 64-bit Windows (scripts/build-windows.sh: mingw-w64 and a static Qt built once
# from Debian's source) and tests it under wine, in a private Xvfb (the test programs offscreen). Each step ends with its
# count line; the last line is "windows: N passed, M failed".
#   store      test_store.exe and test_sessao.exe with the Western ANSI code page (1252) and the Japanese
#              one (932), where a file name that goes through a narrow call loses its accents
#   link       test_link.exe: the link on fakes, the setting in the registry, and the Win32 port on COM1,
#              which wine maps to a pseudo-terminal held by the Linux kvr-parceiro-pty (tests/wine)
#   window     test_app.exe and test_idioma.exe (Sim/Não from the built-in translation), offscreen, the
#              test windows' port on COM1 as well
#   model      test_passeio.exe and test_modelo.exe: the session's walk and the window's, short
#   e2e        kvr-desktop.exe in Xvfb against the Linux kvr-handheld-sim on COM1: an upload and a
#              download compared byte for byte, a pulled line told once, a screenshot
#   bench      bench_envio.exe: the upload's time against the protocol's minimum (a figure, no check)
#   packages   the zip and the installer (scripts/pacotes-windows.sh); the installer installed silently,
#              its program started, then uninstalled with Dic kept
# The Linux programs come from build/ (or $KVR_BUILD_DIR), built here when missing. Wine maps only COM1,
# to the test's own pseudo-terminal; the machine's serial ports are never opened: every other COM name
# points nowhere in the prefix, and wine runs in a mount namespace of its own whose /dev holds no serial
# device (wine gives each one it finds a COM name up to COM256, past what the registry holds back); both
# are checked before any test runs. KVR_WINDOWS_PASSOS names the steps to run (default: all of them, in
# the order above).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_WINDOWS_BUILD_DIR:-$root/build-windows}
linux=${KVR_BUILD_DIR:-$root/build}
limite=${KVR_WINE_TIMEOUT:-300} # seconds for one run of a test program under wine
passos=" ${KVR_WINDOWS_PASSOS:-store link window model e2e bench packages} "
quer() { [[ "$passos" == *" $1 "* ]]; }

if [ "${KVR_WINE_DEV_PROPRIO:-}" != 1 ]; then
  "$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64 locales xvfb xauth \
    x11-utils xdotool imagemagick nsis zip unzip librsvg2-bin icoutils qt6-translations-l10n

  t0=$SECONDS
  "$root/scripts/build-windows.sh" test_store test_sessao test_link test_app test_idioma test_passeio test_modelo bench_envio kvr-desktop
  echo "build for Windows: $((SECONDS - t0)) s"
  # The Linux side: the handheld simulator and the pseudo-terminal peer of the port's tests.
  KVR_BUILD_DIR="$linux" KVR_TARGETS="kvr-handheld-sim kvr-parceiro-pty" "$root/scripts/build.sh" >/dev/null

  # The rest in a mount namespace of its own (root's, or a user namespace's root for anyone else).
  isolamento=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || isolamento=(unshare --map-root-user --mount --propagation private)
  exec env KVR_WINE_DEV_PROPRIO=1 KVR_WINDOWS_DECORRIDO=$SECONDS "${isolamento[@]}" -- bash "$0" "$@"
fi
SECONDS=${KVR_WINDOWS_DECORRIDO:-0}
inicio_total=0
# shellcheck source=../tests/support/dev_sem_seriais.sh
source "$root/tests/support/dev_sem_seriais.sh"
dev_sem_seriais /dev

WINE=$(command -v wine64 || true)
[ -n "$WINE" ] || WINE=/usr/lib/wine/wine64
WINESERVER=$(command -v wineserver || true)
[ -n "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64
export WINE WINESERVER
# Wine: its own prefix in the build folder, no Mono or Gecko prompts, no debug chatter.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# shellcheck source=../tests/wine/comum.sh
source "$root/tests/wine/comum.sh"

trabalho=$build/wine
mkdir -p "$trabalho"
com1=$trabalho/com1 # the link wine's COM1 names; it points at whichever pty the current step uses
parceiro_pid=
encerra() {
  [ -z "$parceiro_pid" ] || kill "$parceiro_pid" 2>/dev/null || true
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  para_xvfb
}
trap encerra EXIT

# One private X server for the whole run: wine's desktop process starts with the first program and
# keeps the display it found, so the windows of the later steps need it from the start. The test
# programs themselves run offscreen.
inicia_xvfb

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout -k 10 "$limite" "$WINE" wineboot --init >/dev/null 2>&1
  "$WINESERVER" -w
fi
# COM1 is the test's link, and only COM1: every other COM name the registry can hold (up to COM255) points
# nowhere, an empty value. (Wine still lists those names in SERIALCOMM, with no device behind them.)
portas=$trabalho/portas.reg
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  printf '"COM1"="%s"\r\n' "$(sed 's/[\\"]/\\&/g' <<<"$com1")"
  for n in $(seq 2 255); do printf '"COM%d"=""\r\n' "$n"; done
} >"$portas"
"$WINE" reg import "$(caminho_windows "$portas")" >/dev/null 2>&1
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w
# One wine server for every step (its own messages into a log).
"$WINESERVER" -p 2>>"$trabalho/wineserver.log"
"$WINE" cmd /c exit >/dev/null 2>&1 # starts wine's services, which map the ports
# Before any test: no serial device to be found, and no COM name but the test's own.
para_com_portas_da_maquina() { echo "$1: stopping before any test, so that no machine port is opened" >&2; exit 1; }
shopt -s nullglob
seriais=(/dev/ttyS* /dev/ttyUSB* /dev/ttyACM*)
shopt -u nullglob
[ ${#seriais[@]} -eq 0 ] || para_com_portas_da_maquina "serial devices in this /dev: ${seriais[*]}"
if [ "$(readlink "$WINEPREFIX/dosdevices/com1")" != "$com1" ]; then
  para_com_portas_da_maquina "COM1 of the wine prefix is not the test's link ($(readlink "$WINEPREFIX/dosdevices/com1"))"
fi
# A COM name opens only through its link in dosdevices: com1 alone.
nomes_com=$(ls "$WINEPREFIX/dosdevices" | grep -i '^com' | tr '\n' ' ')
[ "$nomes_com" = "com1 " ] || para_com_portas_da_maquina "COM names with a device in the wine prefix: $nomes_com"
echo "wine: COM1 is the test's link, every other COM name leads nowhere, no serial device in /dev"

# Locales for wine's code pages and languages, defined inside the build folder.
for local in ja_JP pt_BR; do
  if [ ! -d "$build/locale/$local.UTF-8" ]; then
    mkdir -p "$build/locale"
    localedef -i "$local" -f UTF-8 "$build/locale/$local.UTF-8"
  fi
done
export LOCPATH=$build/locale

total_passou=0 total_falhou=0 rc=0
soma() { # soma <passed> <failed>
  total_passou=$((total_passou + $1)) total_falhou=$((total_falhou + $2))
  [ "$2" -eq 0 ] || rc=1
}

# roda <name> <locale> <program> [arguments]: a GoogleTest program under wine; prints its count line.
roda() {
  local nome=$1 local=$2 programa=$3
  shift 3
  local log=$build/$nome.log inicio status p f
  inicio=$(date +%s%N)
  set +e
  # (Wine hands a Windows program QT_* variables only under the name WINEQT_*.)
  env -u LANG -u LANGUAGE LC_ALL="$local" WINEQT_QPA_PLATFORM=offscreen timeout -k 10 "$limite" \
    "$WINE" "$programa" --gtest_brief=1 "$@" >"$log" 2>&1
  status=$?
  set -e
  local ms=$((($(date +%s%N) - inicio) / 1000000))
  grep -av '^\[==========\]\|^\[  PASSED  \]' "$log" | grep -a '^\[\|Failure\|error' || true
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
  # Brief output has no list of the failed ones: each failed test's own line ends with its time.
  f=$(grep -ac '^\[  FAILED  \] [^ ]* ([0-9]* ms)' "$log" || true)
  p=${p:-0} f=${f:-0}
  [ "$status" -ne 124 ] || echo "$nome did not end within $limite s"
  # A run that crashed or was cut off counts as one failure.
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  printf '%s under wine: %d passed, %d failed in %d.%03d s (exit %d; log %s)\n' \
    "$nome" "$p" "$f" $((ms / 1000)) $((ms % 1000)) "$status" "$log"
  soma "$p" "$f"
}

# The peer on COM1's pty, for the port's tests and the test windows.
inicia_parceiro() {
  "$linux/kvr-parceiro-pty" "$com1" >"$trabalho/parceiro.log" 2>&1 &
  parceiro_pid=$!
  espera 10 grep -q '^pronto' "$trabalho/parceiro.log"
}
para_parceiro() {
  kill "$parceiro_pid" 2>/dev/null || true
  wait "$parceiro_pid" 2>/dev/null || true
  parceiro_pid=
}

if quer store; then
  echo "== store"
  roda test_store-cp1252 C.UTF-8 "$build/tests/store/test_store.exe"
  roda test_store-cp932 ja_JP.UTF-8 "$build/tests/store/test_store.exe"
  roda test_sessao-cp1252 C.UTF-8 "$build/tests/sessao/test_sessao.exe"
  roda test_sessao-cp932 ja_JP.UTF-8 "$build/tests/sessao/test_sessao.exe"
fi

inicia_parceiro
export KVR_TESTE_COM=COM1
if quer link; then
  echo "== link"
  roda test_link C.UTF-8 "$build/tests/link/test_link.exe"
fi
if quer window; then
  echo "== window"
# Measured in the Linux desktop's fonts and style: the window's exact height under its status bar, and
# the status bar's texts at their full length (Windows' wider fonts elide them, the tooltip keeps them).
  linux_so=PortInTheWindow.TheStatusBarGrowsTheWindowWithoutMovingThePanels:PortInTheWindow.TheBarShowsTheOpenPortOrWhyNoneOpened:PortInTheWindow.TheBarTellsHowEachTransferEnded
  echo "not run on Windows (Linux fonts and style): $linux_so"
  roda test_app C.UTF-8 "$build/tests/app/test_app.exe" --gtest_filter="-$linux_so"
  roda test_idioma-pt_BR pt_BR.UTF-8 "$build/tests/ambiente/test_idioma.exe"
fi
if quer model; then
  echo "== model"
  export KVR_MODELO_SEMENTES=4 KVR_MODELO_PASSOS=1000
  roda test_passeio C.UTF-8 "$build/tests/modelo/test_passeio.exe"
  export KVR_MODELO_PASSOS=400
  roda test_modelo C.UTF-8 "$build/tests/modelo/test_modelo.exe"
  unset KVR_MODELO_SEMENTES KVR_MODELO_PASSOS
fi
para_parceiro

if quer e2e; then
  echo "== e2e"
  passou=0 falhou=0 t0=$SECONDS
  source "$root/tests/wine/e2e.sh"
  echo "e2e under wine: $passou passed, $falhou failed in $((SECONDS - t0)) s"
  soma "$passou" "$falhou"
fi

if quer bench; then
  echo "== bench"
  source "$root/tests/wine/bench.sh"
fi

if quer packages; then
  echo "== packages"
  passou=0 falhou=0 t0=$SECONDS
  "$root/scripts/pacotes-windows.sh" | sed 's/^/  /'
  source "$root/tests/wine/instalador.sh"
  echo "packages under wine: $passou passed, $falhou failed in $((SECONDS - t0)) s"
  soma "$passou" "$falhou"
fi

echo "windows: $total_passou passed, $total_falhou failed ($((SECONDS - inicio_total)) s)"
exit $rc
