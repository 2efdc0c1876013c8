# The installer under wine, sourced by scripts/test-windows.sh (DISPLAY is its private Xvfb): a silent
# install for the current user, the installed program started (it lists the dictionary put in its Dic),
# a silent uninstall that removes the program, its shortcut and its entry, and keeps Dic.
versao=$(sed -n 's/^set(KVR_VERSION_TEXT "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
instalador=$build/pacotes/kvr-desktop-$versao-windows-x64-instalador.exe
pasta_win="$(variavel_windows LOCALAPPDATA)\\Programs\\KVR Desktop"
pasta=$(caminho_linux "$pasta_win")
atalho=$(caminho_linux "$(variavel_windows APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\KVR Desktop.lnk")
chave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop'
rm -rf "$pasta"

confere "o instalador termina sem erro (/S)" timeout -k 10 "$limite" "$WINE" "$instalador" /S
for arquivo in kvr-desktop.exe LEIA-ME.txt Desinstalar.exe; do
  confere "instalado: $arquivo" test -f "$pasta/$arquivo"
done
confere "instalado: a pasta Dic" test -d "$pasta/Dic"
confere "o atalho no menu Iniciar" test -f "$atalho"
confere "a entrada em Programas e Recursos" bash -c "'$WINE' reg query '$chave' /v UninstallString >/dev/null 2>&1"

# Started from where it was installed, it reads its Dic and shows the dictionary, then ends. Its port
# (COM1, as the e2e step left the setting) is the peer's pty, so no box holds the start.
inicia_parceiro
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n' >"$pasta/Dic/AGUA.TXT"
relatorio=$trabalho/relatorio-instalado.txt
rm -f "$relatorio"
KVR_RELATORIO_INICIO="$(caminho_windows "$relatorio")" timeout -k 10 60 "$WINE" "$pasta/kvr-desktop.exe" >/dev/null 2>&1 || true
no_relatorio() { [ -f "$relatorio" ] && tr -d '\r' <"$relatorio" | grep -qx "$1"; } # a text file of Windows
confere "o programa instalado abre com o título \"KVR Desktop $versao\"" no_relatorio "titulo=KVR Desktop $versao"
confere "e lista o dicionário da sua pasta Dic" no_relatorio "dic=AGUA"
para_parceiro

# As a user runs it: the uninstaller copies itself aside, returns, and the copy does the work.
confere "o desinstalador termina sem erro (/S)" timeout -k 10 "$limite" "$WINE" "$pasta/Desinstalar.exe" /S
desinstalado() { [ ! -e "$pasta/kvr-desktop.exe" ] && [ ! -e "$pasta/LEIA-ME.txt" ] && [ ! -e "$pasta/Desinstalar.exe" ]; }
confere "desinstalados: kvr-desktop.exe, LEIA-ME.txt, Desinstalar.exe" espera 60 desinstalado
confere "o atalho sai do menu Iniciar" test ! -e "$atalho"
confere "a entrada sai de Programas e Recursos" bash -c "! '$WINE' reg query '$chave' >/dev/null 2>&1"
confere "a pasta Dic fica, com o dicionário" cmp -s "$pasta/Dic/AGUA.TXT" <(printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n')
