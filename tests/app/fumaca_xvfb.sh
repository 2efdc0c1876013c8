#!/usr/bin/env bash
# Smoke test: the real kvr-desktop in a real X server. A copy of the executable gets a Dic folder with
# two dictionaries beside it; the test finds the window by its title (the program's own --version line,
# "KVR Desktop <version>"), saves a screenshot and stops the program.
# Usage: fumaca_xvfb.sh <kvr-desktop> <screenshot.png>
set -euo pipefail
programa=$1
imagem=$2

for ferramenta in xvfb-run xwininfo import; do
  if ! command -v "$ferramenta" >/dev/null; then
    echo "falta $ferramenta (pacotes xvfb, x11-utils, imagemagick: scripts/install-deps.sh)" >&2
    exit 77
  fi
done

titulo=$(QT_QPA_PLATFORM= DISPLAY= "$programa" --version)
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
cp "$programa" "$trabalho/kvr-desktop"
mkdir "$trabalho/Dic"
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n' >"$trabalho/Dic/AGUA.TXT"
printf 'LC,RIO,0,\r\n' >"$trabalho/Dic/RIOS.TXT"
# Settings and runtime files stay in the scratch folder, away from the user's. The serial link opens a
# fresh pseudo-terminal that nobody answers: no port of the machine is touched and no error box appears.
export HOME="$trabalho" XDG_CONFIG_HOME="$trabalho/config" XDG_RUNTIME_DIR="$trabalho/run"
mkdir -m 700 "$trabalho/run"
mkdir "$trabalho/config"
printf '[General]\nDispositivo%%20Serial=/dev/ptmx\n' >"$trabalho/config/Lorvane.conf"

export TRABALHO="$trabalho" IMAGEM="$imagem" TITULO="$titulo"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  set -u
  QT_QPA_PLATFORM=xcb "$TRABALHO/kvr-desktop" >"$TRABALHO/saida.txt" 2>&1 &
  pid=$!
  janela=""
  for _ in $(seq 100); do
    janela=$(xwininfo -name "$TITULO" 2>/dev/null | sed -n "s/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p")
    [ -n "$janela" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$janela" ]; then
    echo "nenhuma janela com o título \"$TITULO\"" >&2
    cat "$TRABALHO/saida.txt" >&2
    kill "$pid" 2>/dev/null
    exit 1
  fi
  sleep 0.5 # let the first paint finish
  import -window "$janela" "$IMAGEM"
  resultado=$?
  kill "$pid"
  wait "$pid" 2>/dev/null
  exit $resultado
'
test -s "$imagem"
echo "janela encontrada; imagem em $imagem"
