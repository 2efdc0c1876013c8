# End to end under wine, sourced by scripts/test-windows.sh (DISPLAY is its private Xvfb): the real
# kvr-desktop.exe, its port the COM1 that wine maps to the pseudo-terminal of the Linux
# kvr-handheld-sim. The user's steps come through xdotool; what the program did is read from the files
# on both sides and from its link trace (kvr.link), written to its stderr.
#   1. "Salvar no Palm" (Ctrl+S, Enter on Sim): the handheld stores the dictionary byte for byte;
#   2. the handheld offers a dictionary: it arrives in Dic byte for byte;
#   3. a screenshot of the window at scale 1 (build-windows/janela-windows.png);
#   4. the simulator ends, its pty closes as a pulled cable: told once, in one box, and the program goes on.

e2e=$trabalho/e2e
rm -rf "$e2e"
mkdir -p "$e2e/programa/Dic" "$e2e/recebidos"
cp "$build/kvr-desktop.exe" "$e2e/programa/"
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\nPM,PONTE,3723,\r\n' >"$e2e/programa/Dic/AGUA.TXT"
printf 'PM,MARCO,30,\r\nLC,ESTRADA,0,\r\nAC,PASTO,0,\r\n' >"$e2e/CAMPO.TXT"
t0=$SECONDS

# The setting as a PC that had the original program keeps it: "Porta Serial" = "0", COM1.
"$WINE" reg delete 'HKCU\Software\Lorvane' /f >/dev/null 2>&1 || true
"$WINE" reg add 'HKCU\Software\Lorvane' /v 'Porta Serial' /t REG_SZ /d 0 /f >/dev/null 2>&1

# The handheld: takes uploads into recebidos/, offers CAMPO 15 s after it starts (after the upload).
"$linux/kvr-handheld-sim" --pasta "$e2e/recebidos" --enviar "$e2e/CAMPO.TXT" --nome CAMPO --atraso 15000 \
  --repetir 2000 >"$e2e/simulador.log" 2>&1 &
simulador_pid=$!
espera 10 grep -q '^Dispositivo Serial: ' "$e2e/simulador.log"
ln -sfn "$(sed -n 's/^Dispositivo Serial: //p' "$e2e/simulador.log")" "$com1"

# Wine hands the program a variable QT_* only when it is named WINEQT_* (a Linux desktop's Qt settings
# would mislead a Windows Qt). A window program logs to the debugger unless told to use its stderr.
LC_ALL=pt_BR.UTF-8 WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES="kvr.link.debug=true" \
  WINEQT_MESSAGE_PATTERN="%{time hh:mm:ss.zzz} %{message}" \
  "$WINE" "$e2e/programa/kvr-desktop.exe" >"$e2e/programa.log" 2>&1 &
programa_pid=$!

confere "a janela \"KVR Desktop 1.01\" aparece" espera 60 ha_janela "KVR Desktop 1.01"
confere "a porta COM1 abre" espera 20 grep -q 'porta aberta: COM1' "$e2e/programa.log"
principal=$(janela "KVR Desktop 1.01")

# 1. The upload.
enviado() { [ -f "$e2e/recebidos/AGUA.TXT" ] && cmp -s "$e2e/recebidos/AGUA.TXT" "$e2e/programa/Dic/AGUA.TXT"; }
if [ -n "$principal" ]; then
  xdotool windowfocus --sync "$principal" key --clearmodifiers ctrl+s 2>/dev/null || true
  if espera 10 ha_janela "Confirmação"; then
    xdotool windowfocus --sync "$(janela "Confirmação")" key Return 2>/dev/null || true
  fi
fi
confere "o envio chega ao Palm byte a byte (AGUA.TXT)" espera 30 enviado

# 2. The download.
recebido() { [ -f "$e2e/programa/Dic/CAMPO.TXT" ] && cmp -s "$e2e/programa/Dic/CAMPO.TXT" "$e2e/CAMPO.TXT"; }
confere "o dicionário do Palm chega a Dic byte a byte (CAMPO.TXT)" espera 40 recebido

# 3. The screenshot, once the progress dialog has gone and the window shows the received dictionary.
# Taken from the screen (the root window) where the main window stands: wine draws each window itself.
sem_dialogo() { ! ha_janela "Comunicação"; }
espera 10 sem_dialogo || true
sleep 2
rm -f "$build/janela-windows.png"
if [ -n "$principal" ]; then
  eval "$(xdotool getwindowgeometry --shell "$principal")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/janela-windows.png" 2>/dev/null || true
fi
confere "captura da janela em $build/janela-windows.png" test -s "$build/janela-windows.png"

# 4. The pulled line.
kill "$simulador_pid" 2>/dev/null || true
wait "$simulador_pid" 2>/dev/null || true
confere "a linha perdida é notada" espera 10 grep -q 'porta perdida: COM1' "$e2e/programa.log"
sleep 2
confere "e dita uma vez só (rastro)" test "$(grep -c 'porta perdida:' "$e2e/programa.log")" -eq 1
confere "numa caixa só" test "$(quantas_janelas Error)" -eq 1
confere "e o programa continua aberto" kill -0 "$programa_pid"

kill "$programa_pid" 2>/dev/null || true
wait "$programa_pid" 2>/dev/null || true
echo "  (log do programa: $e2e/programa.log; do simulador: $e2e/simulador.log; $((SECONDS - t0)) s)"
