#!/usr/bin/env bash
# The whole program under a clock set back: the real kvr-desktop, its clock at 01/01/2000 (libfaketime,
# Debian's faketime package, fakes the time the C library gives the program, nothing else changes), takes
# a download of AGUA from the handheld simulator while Dic/anteriores holds 20 copies of AGUA from
# January 2025. The copy of what AGUA held must be kept (dated 2000) and the oldest of January pruned.
# Usage: relogio_atrasado.sh <kvr-desktop> <kvr-handheld-sim>
set -euo pipefail
programa=$1
simulador=$2

biblioteca=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1 || true)
if [ -z "$biblioteca" ]; then
  echo "falta o pacote faketime (scripts/install-deps.sh)" >&2
  exit 77
fi

trabalho=$(mktemp -d)
sim=""
desktop=""
limpa() {
  if [ -n "$desktop" ]; then kill "$desktop" 2>/dev/null || true; fi
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; fi
  rm -rf "$trabalho"
}
trap limpa EXIT
cp "$programa" "$trabalho/kvr-desktop"
mkdir -p "$trabalho/Dic/anteriores" "$trabalho/palm" "$trabalho/config" "$trabalho/run"
chmod 700 "$trabalho/run"
printf 'PM,ATUAL,0,\r\n' >"$trabalho/Dic/AGUA.TXT"
for dia in $(seq -w 1 20); do
  printf 'PM,JANEIRO_%s,0,\r\n' "$dia" >"$trabalho/Dic/anteriores/AGUA-202501$dia-120000.TXT"
done
printf 'PM,NOVA,0,\r\nLC,CERCA,0,\r\n' >"$trabalho/AGUA.TXT"
export HOME="$trabalho" XDG_CONFIG_HOME="$trabalho/config" XDG_RUNTIME_DIR="$trabalho/run"

"$simulador" --pasta "$trabalho/palm" --enviar "$trabalho/AGUA.TXT" --nome AGUA --atraso 500 --uma-vez \
  >"$trabalho/sim.txt" 2>&1 &
sim=$!
for _ in $(seq 50); do grep -q "^Dispositivo Serial: " "$trabalho/sim.txt" && break; sleep 0.1; done
pty=$(sed -n "s/^Dispositivo Serial: //p" "$trabalho/sim.txt" | head -n1)
[ -n "$pty" ] || { cat "$trabalho/sim.txt" >&2; exit 1; }
printf '[General]\nDispositivo%%20Serial=%s\n' "$pty" >"$trabalho/config/Lorvane.conf"

# Monotonic time stays real, so the program's timers and pauses run as they always do.
LD_PRELOAD="$biblioteca" FAKETIME="@2000-01-01 12:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  QT_QPA_PLATFORM=offscreen "$trabalho/kvr-desktop" >"$trabalho/desktop.txt" 2>&1 &
desktop=$!
for _ in $(seq 150); do
  grep -q NOVA "$trabalho/Dic/AGUA.TXT" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
kill "$desktop"
wait "$desktop" 2>/dev/null || true
desktop=""

falha() {
  echo "$1" >&2
  ls "$trabalho/Dic/anteriores" >&2
  cat "$trabalho/desktop.txt" "$trabalho/sim.txt" >&2
  exit 1
}
grep -q NOVA "$trabalho/Dic/AGUA.TXT" || falha "o download não foi gravado"
copias=$(ls "$trabalho/Dic/anteriores" | grep -c '^AGUA-.*\.TXT$' || true)
[ "$copias" -eq 20 ] || falha "há $copias cópias de AGUA, não 20"
nova=$(ls "$trabalho/Dic/anteriores" | grep '^AGUA-20000101-' || true)
[ -n "$nova" ] || falha "a cópia de ATUAL, datada de 2000, não foi guardada"
grep -q 'PM,ATUAL,0,' "$trabalho/Dic/anteriores/$nova" || falha "$nova não guarda ATUAL"
[ ! -e "$trabalho/Dic/anteriores/AGUA-20250101-120000.TXT" ] || falha "a cópia mais antiga de janeiro não foi podada"
[ -e "$trabalho/Dic/anteriores/AGUA-20250102-120000.TXT" ] || falha "uma cópia de janeiro que devia ficar foi podada"
echo "com o relógio em 2000: $nova guardada, a cópia mais antiga de janeiro podada"
