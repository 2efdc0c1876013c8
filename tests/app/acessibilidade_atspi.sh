#!/usr/bin/env bash
# What a screen reader on Linux is told, read as it reads it: the real program in an X server, with a
# session bus and the accessibility bus (AT-SPI), its tree walked over D-Bus. The drop-down's name says
# the dictionary chosen (the one the settings remember, then the one the keyboard chooses), the port
# button the port and its state.
# Usage: acessibilidade_atspi.sh <kvr-desktop>; exit 77 when a tool is missing.
set -euo pipefail
programa=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for ferramenta in xvfb-run dbus-run-session gdbus xwininfo xdotool; do
  command -v "$ferramenta" >/dev/null || { echo "falta $ferramenta (scripts/install-deps.sh)" >&2; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "falta at-spi2-core (scripts/install-deps.sh)" >&2; exit 77; }

trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
mkdir "$trabalho/Dic" "$trabalho/config" "$trabalho/run" "$trabalho/cache"
chmod 700 "$trabalho/run"
cp "$programa" "$trabalho/kvr-desktop"
printf 'PM,POSTE,90,\r\n' >"$trabalho/Dic/AGUA.TXT"
printf 'LC,RIO,0,\r\n' >"$trabalho/Dic/RIOS.TXT"
printf '[General]\nDicionario%%20Selecionado=RIOS\nDispositivo%%20Serial=/dev/ptmx\n' >"$trabalho/config/Lorvane.conf"
export HOME="$trabalho" XDG_CONFIG_HOME="$trabalho/config" XDG_RUNTIME_DIR="$trabalho/run" XDG_CACHE_HOME="$trabalho/cache"
export TRABALHO="$trabalho"

xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  set -u
  barramento=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
                 --method org.a11y.Bus.GetAddress | sed -n "s/^(.\(.*\).,)$/\1/p")
  [ -n "$barramento" ] || { echo "sem barramento de acessibilidade" >&2; exit 1; }
  chama() { gdbus call --address "$barramento" --dest "$1" --object-path "$2" --method "${@:3}"; }
  chama org.a11y.atspi.Registry /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren >/dev/null

  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TRABALHO/kvr-desktop" >"$TRABALHO/desktop.txt" 2>&1 &
  desktop=$!
  app=""
  for _ in $(seq 100); do
    app=$(chama org.a11y.atspi.Registry /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren \
            | grep -o "(.:1\.[0-9]*., objectpath ./org/a11y/atspi/accessible/root.)" | grep -o ":1\.[0-9]*" | tail -n1)
    [ -n "$app" ] && [ "$(chama "$app" /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren \
                          | grep -c objectpath)" -gt 0 ] && break
    sleep 0.1
  done
  [ -n "$app" ] || { cat "$TRABALHO/desktop.txt" >&2; kill $desktop; exit 1; }
  sleep 1

  # Every node: its role and its name, one "role|name" a line.
  anda() {
    local caminho=$1 nivel=$2 papel nome filho
    papel=$(chama "$app" "$caminho" org.a11y.atspi.Accessible.GetRoleName | sed -n "s/^(.\(.*\).,)$/\1/p")
    nome=$(chama "$app" "$caminho" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name \
             | sed -n "s/^(<.\(.*\).>,)$/\1/p")
    echo "$papel|$nome|$caminho"
    [ "$nivel" -lt 8 ] || return 0
    for filho in $(chama "$app" "$caminho" org.a11y.atspi.Accessible.GetChildren \
                     | grep -oP "/org/a11y/atspi/accessible/[^\x27]*"); do
      anda "$filho" $((nivel + 1))
    done
  }
  anda /org/a11y/atspi/accessible/root 0 >"$TRABALHO/arvore.txt"

  # The keyboard chooses the other dictionary in the drop-down: its name follows.
  caixa=$(grep "^combo box|" "$TRABALHO/arvore.txt" | head -n1 | cut -d"|" -f3)
  nome_da_caixa() {
    chama "$app" "$caixa" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name \
      | sed -n "s/^(<.\(.*\).>,)$/\1/p"
  }
  janela=$(xwininfo -name "KVR Desktop 1.01" | sed -n "s/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p")
  xdotool windowfocus --sync "$janela"
  sleep 0.3
  xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Up # from the list back to the drop-down
  sleep 0.3
  [ "$(nome_da_caixa)" != "Dicionário: RIOS" ] || { xdotool key Down; sleep 0.3; } # RIOS was the first
  echo "depois|$(nome_da_caixa)|" >>"$TRABALHO/arvore.txt"
  kill $desktop; wait $desktop 2>/dev/null
  exit 0
'
falhas=0
for esperado in "combo box|Dicionário: RIOS" "push button|Porta serial /dev/ptmx aberta" "radio button|PM Ponto Médio" \
                "text|Feição" "depois|Dicionário: AGUA"; do
  if cut -d"|" -f1,2 "$trabalho/arvore.txt" | grep -qxF "$esperado"; then
    echo "ok: $esperado"
  else
    echo "FALTA: $esperado" >&2
    falhas=$((falhas + 1))
  fi
done
[ "$falhas" -eq 0 ] || { echo "--- a árvore lida:" >&2; cat "$trabalho/arvore.txt" >&2; exit 1; }
