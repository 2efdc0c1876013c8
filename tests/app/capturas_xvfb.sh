#!/usr/bin/env bash
# The README's screenshots, taken in a real X server: the main window at scale factors 1 and 2, the main
# window after the handheld simulator sent it a dictionary (the status bar shows the port and the
# download; again with the mouse over a button), the port chooser over made-up ports (as Linux and as
# Windows list them), the window enlarged on a long dictionary, the kept copies of a deleted dictionary
# with why each was kept, a copy compared with the dictionary now, the "Editar" menu and the import
# preview. Run by hand after changing any of them; the images go to <folder>.
# Usage: capturas_xvfb.sh <build folder> <folder>     e.g. tests/app/capturas_xvfb.sh build docs
set -euo pipefail
build=$(cd "$1" && pwd)
destino=$(mkdir -p "$2" && cd "$2" && pwd)

for ferramenta in xvfb-run xwininfo import xdotool; do
  command -v "$ferramenta" >/dev/null || { echo "falta $ferramenta (scripts/install-deps.sh)" >&2; exit 77; }
done

trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
cp "$build/kvr-desktop" "$trabalho/kvr-desktop"
mkdir "$trabalho/Dic" "$trabalho/recebidos" "$trabalho/config" "$trabalho/run"
chmod 700 "$trabalho/run"
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n' >"$trabalho/Dic/AGUA.TXT"
printf 'LC,RIO,0,\r\n' >"$trabalho/Dic/RIOS.TXT"
printf 'PM,MARCO,30,\r\nLC,ESTRADA,0,\r\nAC,PASTO,0,\r\n' >"$trabalho/CAMPO.TXT"
# Settings and runtime files stay in the scratch folder; the only port is the simulator's pseudo-terminal.
export HOME="$trabalho" XDG_CONFIG_HOME="$trabalho/config" XDG_RUNTIME_DIR="$trabalho/run"
export TRABALHO="$trabalho" BUILD="$build" DESTINO="$destino"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  janela_de() { # the X window titled $1, waiting up to 10 s
    for _ in $(seq 100); do
      id=$(xwininfo -name "$1" 2>/dev/null | sed -n "s/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p")
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.1
    done
    return 1
  }

  titulo=$(QT_QPA_PLATFORM= DISPLAY= "$TRABALHO/kvr-desktop" --version)
  printf "[General]\nDispositivo%%20Serial=/dev/ptmx\n" >"$TRABALHO/config/Lorvane.conf"
  for escala in 1 2; do
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$escala "$TRABALHO/kvr-desktop" >"$TRABALHO/desktop.txt" 2>&1 &
    desktop=$!
    janela=$(janela_de "$titulo") || { echo "titulo=$titulo DISPLAY=$DISPLAY" >&2; cat "$TRABALHO/desktop.txt" >&2; kill $desktop; exit 1; }
    sleep 1
    import -window "$janela" "$DESTINO/janela-escala$escala.png"
    kill $desktop; wait $desktop 2>/dev/null
  done

  "$BUILD/kvr-handheld-sim" --pasta "$TRABALHO/recebidos" --enviar "$TRABALHO/CAMPO.TXT" --nome CAMPO \
    >"$TRABALHO/sim.txt" 2>&1 &
  sim=$!
  for _ in $(seq 50); do grep -q "^Dispositivo Serial: " "$TRABALHO/sim.txt" && break; sleep 0.1; done
  pty=$(sed -n "s/^Dispositivo Serial: //p" "$TRABALHO/sim.txt" | head -n1)
  [ -n "$pty" ] || { cat "$TRABALHO/sim.txt" >&2; kill $sim; exit 1; }
  printf "[General]\nDispositivo%%20Serial=%s\n" "$pty" >"$TRABALHO/config/Lorvane.conf"

  QT_QPA_PLATFORM=xcb "$TRABALHO/kvr-desktop" >"$TRABALHO/desktop.txt" 2>&1 &
  desktop=$!
  janela=$(janela_de "$titulo") || { cat "$TRABALHO/desktop.txt" >&2; kill $desktop $sim; exit 1; }
  # The simulator offers CAMPO after 1 s; wait until the desktop has stored it.
  for _ in $(seq 100); do [ -s "$TRABALHO/Dic/CAMPO.TXT" ] && break; sleep 0.1; done
  sleep 1
  import -window "$janela" "$DESTINO/barra-de-status.png"
  # The mouse over "Cópias guardadas": a flat button shows its frame (the bar alone, the window'"'"'s bottom).
  read -r largura altura < <(xwininfo -id "$janela" | sed -n "s/^ *Width: //p; s/^ *Height: //p" | tr "\n" " ")
  xdotool mousemove --window "$janela" $((largura - 60)) $((altura - 30))
  sleep 0.5
  import -window "$janela" -crop "${largura}x46+0+$((altura - 46))" +repage "$DESTINO/barra-de-status-mouse.png"
  kill $desktop; wait $desktop 2>/dev/null
  kill $sim; wait $sim 2>/dev/null

  QT_QPA_PLATFORM=xcb "$BUILD/tests/app/mostra_escolha_porta" >"$TRABALHO/escolha.txt" 2>&1 &
  escolha=$!
  janela=$(janela_de "Porta serial") || { cat "$TRABALHO/escolha.txt" >&2; kill $escolha; exit 1; }
  sleep 0.5
  import -window "$janela" "$DESTINO/escolha-da-porta.png"
  kill $escolha; wait $escolha 2>/dev/null
  QT_QPA_PLATFORM=xcb "$BUILD/tests/app/mostra_escolha_porta" --windows >"$TRABALHO/escolha.txt" 2>&1 &
  escolha=$!
  janela=$(janela_de "Porta serial") || { cat "$TRABALHO/escolha.txt" >&2; kill $escolha; exit 1; }
  sleep 0.5
  import -window "$janela" "$DESTINO/escolha-da-porta-windows.png"
  kill $escolha; wait $escolha 2>/dev/null

  # Enlarged (Qt takes the first window'"'"'s size from -qwindowgeometry), on a dictionary of 40 features.
  mkdir -p "$TRABALHO/grande/Dic"
  cp "$TRABALHO/kvr-desktop" "$TRABALHO/grande/"
  for i in $(seq 40); do printf "PM,POSTE_%s,90,\r\n" "$i"; done >"$TRABALHO/grande/Dic/POSTES.TXT"
  printf "[General]\nDispositivo%%20Serial=/dev/ptmx\n" >"$TRABALHO/config/Lorvane.conf"
  QT_QPA_PLATFORM=xcb "$TRABALHO/grande/kvr-desktop" -qwindowgeometry 760x560+30+30 >"$TRABALHO/desktop.txt" 2>&1 &
  desktop=$!
  janela=$(janela_de "$titulo") || { cat "$TRABALHO/desktop.txt" >&2; kill $desktop; exit 1; }
  sleep 1
  import -window "$janela" "$DESTINO/janela-aumentada.png"
  kill $desktop; wait $desktop 2>/dev/null

  copias_de_agua() { # "Cópias guardadas" on AGUA, its screenshot in $1
    QT_QPA_PLATFORM=xcb "$BUILD/tests/app/mostra_copias_guardadas" "$TRABALHO/copias/Dic" AGUA >"$TRABALHO/copias.txt" 2>&1 &
    copias=$!
    janela=$(janela_de "Cópias guardadas de AGUA") || { cat "$TRABALHO/copias.txt" >&2; kill $copias; exit 1; }
    sleep 0.5
    import -window "$janela" "$DESTINO/$1"
    kill $copias; wait $copias 2>/dev/null
  }
  # The copies of a deleted dictionary, each with why it was kept (one kept by an older program, one
  # refused download), beside another dictionary'"'"'s.
  a="$TRABALHO/copias/Dic/anteriores"
  mkdir -p "$a/recusados"
  printf "LC,RIO,0,\r\nLC,CORREGO,0,\r\n" >"$TRABALHO/copias/Dic/RIOS.TXT"
  printf "LC,RIO,0,\r\n" >"$a/RIOS-20261211-100000-1-outro_programa.TXT"
  printf "PM,POSTE,60,\r\nLC,CERCA,0,\r\n" >"$a/AGUA-20261210-081500.TXT"
  printf "PM,POSTE,90,\r\nLC,CERCA,0,\r\n" >"$a/AGUA-20261212-140510-2-restaurado.TXT"
  printf "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\n" >"$a/AGUA-20261213-170322-3-palm.TXT"
  printf "PM,POSTE,90,\r\nLC,CER" >"$a/recusados/AGUA-20261213-165901-4-recusado.TXT"
  printf "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n" >"$a/AGUA-20261214-093000-5-excluido.TXT"
  copias_de_agua copias-guardadas.png

  # A copy against the dictionary as it is now.
  printf "PM,POSTE,120,\r\nAC,LAGO_AZUL,0,\r\nLC,CERCA,0,\r\nPM,MURO,0,\r\n" >"$TRABALHO/copias/Dic/AGUA.TXT"
  printf "LC,CERCA,0,\r\nPM,POSTE,90,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n" >"$a/AGUA-20261214-160000-6-palm.TXT"
  copias_de_agua copias-comparacao.png

  # The Editar menu open over the window: the window and the space below its menu bar, from the screen.
  mkdir -p "$TRABALHO/editar/Dic"
  printf "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n" >"$TRABALHO/editar/Dic/AGUA.TXT"
  printf "[General]\nDispositivo%%20Serial=/dev/ptmx\n" >"$TRABALHO/config/Lorvane.conf"
  QT_QPA_PLATFORM=xcb "$BUILD/tests/app/mostra_menu_editar" "$TRABALHO/editar/Dic" >"$TRABALHO/editar.txt" 2>&1 &
  editar=$!
  janela=$(janela_de "$titulo") || { cat "$TRABALHO/editar.txt" >&2; kill $editar; exit 1; }
  sleep 1.5
  geometria=$(xwininfo -id "$janela" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4}
    /Width/ {w=\$2} /Height/ {h=\$2} END {printf \"%dx%d+%d+%d\", w, h, x, y}")
  import -window root -crop "$geometria" +repage "$DESTINO/menu-editar.png"
  kill $editar; wait $editar 2>/dev/null

  printf "\xef\xbb\xbfTipo;Nome;Tempo\r\nPM;poste de luz;00:01:30\r\nLC;Cerca viva;\r\nAC;LAGO_AZUL;\r\nPM;Ponte;1:02:03\r\nXX;Trilha;\r\nPM;Marco;00:75:00\r\nAC;Łąka;\r\n" \
    >"$TRABALHO/campo.csv"
  QT_QPA_PLATFORM=xcb "$BUILD/tests/app/mostra_importacao" "$TRABALHO/editar/Dic" "$TRABALHO/campo.csv" \
    >"$TRABALHO/importacao.txt" 2>&1 &
  importacao=$!
  janela=$(janela_de "Importar campo.csv") || { cat "$TRABALHO/importacao.txt" >&2; kill $importacao; exit 1; }
  sleep 0.5
  import -window "$janela" "$DESTINO/importacao.png"
  kill $importacao; wait $importacao 2>/dev/null
  exit 0
'
ls -l "$destino/janela-escala1.png" "$destino/janela-escala2.png" "$destino/barra-de-status.png" \
  "$destino/barra-de-status-mouse.png" \
  "$destino/escolha-da-porta.png" "$destino/escolha-da-porta-windows.png" "$destino/janela-aumentada.png" \
  "$destino/copias-guardadas.png" "$destino/copias-comparacao.png" "$destino/menu-editar.png" "$destino/importacao.png"
