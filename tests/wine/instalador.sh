# The packages under wine, sourced by scripts/test-windows.sh (DISPLAY is its private Xvfb): the
# portable zip and the version and manifest the programs carry as Windows shows them; a silent install
# for the current user, the installed program started (it lists the dictionary put in its Dic), a silent
# uninstall that removes the program, its shortcut and its entry, and keeps Dic; installed again, an
# uninstall as a user goes through it, whose last page names the Dic folder that stayed.
versao=$(sed -n 's/^set(KVR_VERSION_TEXT "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
# Windows writes a version as four numbers: 1.01 is 1.1.0.0.
versao_windows="${versao%%.*}.$((10#${versao#*.})).0.0"
instalador=$build/pacotes/kvr-desktop-$versao-windows-x64-instalador.exe
zip=$build/pacotes/kvr-desktop-$versao-windows-x64.zip
pasta_zip=KVR-Desktop-$versao

# The portable zip: one folder, the one its guide names, with the licence.
conteudo_zip=$(unzip -Z1 "$zip")
confere "o zip tem uma só pasta, $pasta_zip" bash -c "! grep -v '^$pasta_zip/' <<<'$conteudo_zip'"
for arquivo in kvr-desktop.exe LEIA-ME.txt LICENCA.txt Dic/; do
  confere "no zip: $pasta_zip/$arquivo" grep -qxF "$pasta_zip/$arquivo" <<<"$conteudo_zip"
done
confere "o LEIA-ME do zip manda extrair a pasta $pasta_zip" \
  bash -c "unzip -p '$zip' '$pasta_zip/LEIA-ME.txt' | grep -q 'extraia a pasta $pasta_zip '"

# What Explorer shows of the programs: the same version as file and as product; what they call themselves.
mesma_versao() { # <exe>: binary and text, file and product, all $versao_windows
  [ "$(versao_binaria_arquivo "$1")" = "$versao_windows" ] && [ "$(versao_binaria_produto "$1")" = "$versao_windows" ] &&
    [ "$(versao_do_exe "$1" FileVersion)" = "$versao_windows" ] &&
    [ "$(versao_do_exe "$1" ProductVersion)" = "$versao_windows" ]
}
descricao() { [ "$(versao_do_exe "$1" FileDescription)" = "$2" ]; }
exe=$build/pacotes/$pasta_zip/kvr-desktop.exe
confere "kvr-desktop.exe: versão do arquivo e do produto $versao_windows" mesma_versao "$exe"
confere "kvr-desktop.exe: descrição \"KVR Desktop $versao\", como o título" descricao "$exe" "KVR Desktop $versao"
confere "o instalador: versão do arquivo e do produto $versao_windows" mesma_versao "$instalador"
confere "o instalador (e o desinstalador que ele grava): descrição de instalação e desinstalação" \
  descricao "$instalador" "Instalação e desinstalação do KVR Desktop $versao"
manifesto=$(manifesto_do_exe "$exe")
no_manifesto() { grep -q "$1" <<<"$manifesto"; }
confere "o manifesto: a consciência de DPI que o Qt pede (por monitor, v2)" \
  no_manifesto '<dpiAwareness[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>'
confere "o manifesto: Windows 10 e 11" no_manifesto 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'
confere "o manifesto: os controles comuns 6" \
  no_manifesto 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
confere "o manifesto: sem elevação" no_manifesto 'requestedExecutionLevel level="asInvoker"'
pasta_win="$(variavel_windows LOCALAPPDATA)\\Programs\\KVR Desktop"
pasta=$(caminho_linux "$pasta_win")
atalho=$(caminho_linux "$(variavel_windows APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\KVR Desktop.lnk")
chave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop'
rm -rf "$pasta"

confere "o instalador termina sem erro (/S)" timeout -k 10 "$limite" "$WINE" "$instalador" /S
for arquivo in kvr-desktop.exe LEIA-ME.txt LICENCA.txt Desinstalar.exe; do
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
desinstalado() {
  [ ! -e "$pasta/kvr-desktop.exe" ] && [ ! -e "$pasta/LEIA-ME.txt" ] && [ ! -e "$pasta/LICENCA.txt" ] &&
    [ ! -e "$pasta/Desinstalar.exe" ]
}
confere "desinstalados: kvr-desktop.exe, LEIA-ME.txt, LICENCA.txt, Desinstalar.exe" espera 60 desinstalado
confere "o atalho sai do menu Iniciar" test ! -e "$atalho"
confere "a entrada sai de Programas e Recursos" bash -c "! '$WINE' reg query '$chave' >/dev/null 2>&1"
confere "a pasta Dic fica, com o dicionário" cmp -s "$pasta/Dic/AGUA.TXT" <(printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n')

# Installed again, uninstalled as a user does it: its pages say that Dic stays, and where. What the pages
# show is read from wine's trace of the windows it makes (WINEDEBUG=trace+win), which writes a character
# past ASCII as \xxxx and a backslash as two.
confere "instalado de novo (/S)" timeout -k 10 "$limite" "$WINE" "$instalador" /S
rastro=$trabalho/desinstalador-rastro.log
WINEDEBUG=trace+win timeout -k 10 "$limite" "$WINE" "$pasta/Desinstalar.exe" >"$rastro" 2>&1 &
desinstalador_pid=$!
mostrou() { grep -aqF "$1" "$rastro"; }
desinstalador="Desinstala.* do KVR Desktop $versao *" # the window, found by xdotool (NSIS ends it with a blank)
confere "o desinstalador abre" espera 60 ha_janela "$desinstalador"
confere "e se chama \"Desinstalação do KVR Desktop $versao\"" mostrou "L\"Desinstala\\00e7\\00e3o do KVR Desktop $versao"
confere "a primeira página diz que a pasta Dic fica" \
  espera 10 mostrou "A pasta Dic, com os seus dicion\\00e1rios, fica onde est\\00e1."
xdotool windowfocus --sync "$(janela "$desinstalador")" key Return 2>/dev/null || true # Desinstalar
dic_no_rastro=$(sed 's/\\/\\\\/g' <<<"$pasta_win\\Dic")
confere "a última página diz que os dicionários ficaram em $pasta_win\\Dic" \
  espera 60 mostrou "ficaram na pasta\\r\\n$dic_no_rastro\\r\\n"
xdotool windowfocus --sync "$(janela "$desinstalador")" key Return 2>/dev/null || true # Concluir
sem_desinstalador() { ! ha_janela "$desinstalador"; }
confere "o desinstalador fecha em Concluir" espera 30 sem_desinstalador
confere "desinstalado" espera 60 desinstalado
confere "a pasta Dic fica, com o dicionário" cmp -s "$pasta/Dic/AGUA.TXT" <(printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n')
wait "$desinstalador_pid" 2>/dev/null || true
confere "nenhum texto do desinstalador o chama de instalador" bash -c "! grep -aiP 'L\"[^\"]*(?<!des)instalador' '$rastro'"
