# The Debian package on a clean Debian, sourced by scripts/test-debian.sh ($deb is the package, $raiz the
# clean system): installed as a user installs it, started offscreen by a user whose dictionaries are in
# ~/.local/share/kvr-desktop/Dic, removed and purged, the dictionaries kept.
versao=$(sed -n 's/^set(KVR_VERSION_TEXT "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
cp "$deb" "$raiz/tmp/"
dentro() { no_debian "$raiz" "$@"; }

# --no-install-recommends: the package's own dependencies must be enough to start the program.
confere "apt install ./$(basename "$deb") termina sem erro" dentro bash -c \
  "cd /tmp && apt-get update -qq && apt install -y -qq --no-install-recommends ./$(basename "$deb") >/tmp/apt.log 2>&1 \
   || { cat /tmp/apt.log >&2; exit 1; }"
situacao() { dentro dpkg-query -W -f='${Status}' kvr-desktop 2>/dev/null || true; }
instalado() { [ "$(situacao)" = "install ok installed" ]; }
confere "o pacote está instalado" instalado
for arquivo in /usr/bin/kvr-desktop /usr/bin/kvr-handheld-sim /usr/share/applications/kvr-desktop.desktop \
               /usr/share/icons/hicolor/scalable/apps/kvr-desktop.svg /usr/share/doc/kvr-desktop/copyright; do
  confere "instalado: $arquivo" test -f "$raiz$arquivo"
done
confere "a entrada do menu abre o programa pelo nome, com o ícone do tema" \
  bash -c "grep -qx 'Exec=kvr-desktop' '$raiz/usr/share/applications/kvr-desktop.desktop' \
           && grep -qx 'Icon=kvr-desktop' '$raiz/usr/share/applications/kvr-desktop.desktop'"
versao_instalada() { [ "$(dentro kvr-desktop --version)" = "KVR Desktop $versao" ]; }
confere "kvr-desktop --version diz \"KVR Desktop $versao\"" versao_instalada

# A user with a dictionary in their data folder and a port that opens: the pseudo-terminal that
# `script` gives the program as its terminal (this system has no serial device at all).
dentro useradd -m usuario
casa=$raiz/home/usuario
dic=$casa/.local/share/kvr-desktop/Dic
mkdir -p "$dic" "$casa/.config"
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n' >"$dic/AGUA.TXT"
printf '[General]\nPorta%%20Serial=0\nDispositivo%%20Serial=/dev/tty\n' >"$casa/.config/Lorvane.conf"
dentro chown -R usuario:usuario /home/usuario
inicia() { # the program as the user starts it from the menu, headless; its start report in /tmp
  rm -f "$raiz/tmp/relatorio.txt"
  dentro runuser -u usuario -- env HOME=/home/usuario LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    KVR_RELATORIO_INICIO=/tmp/relatorio.txt timeout 30 script -qec kvr-desktop /dev/null </dev/null \
    >"$trabalho/programa.log" 2>&1
}
no_relatorio() { grep -qx "$1" "$raiz/tmp/relatorio.txt" 2>/dev/null; }
confere "o programa instalado abre e termina" inicia
confere "com o título \"KVR Desktop $versao\"" no_relatorio "titulo=KVR Desktop $versao"
confere "e lista o dicionário da pasta de dados do usuário" no_relatorio "dic=AGUA"
confere "nada é criado ao lado do programa, em /usr/bin" test ! -e "$raiz/usr/bin/Dic"
[ "$falhou" -eq 0 ] || { echo "  (a saída do programa:)"; sed 's/^/    /' "$trabalho/programa.log"; }

# Removed: the program goes (it has no configuration files, so nothing is left to purge); the user's
# dictionaries stay.
confere "apt remove kvr-desktop termina sem erro" dentro bash -c \
  "apt remove -y -qq kvr-desktop >/tmp/apt.log 2>&1 || { cat /tmp/apt.log >&2; exit 1; }"
nada_do_pacote() { case "$(situacao)" in "" | *not-installed) return 0 ;; *) return 1 ;; esac; }
confere "nada fica do pacote (dpkg)" nada_do_pacote
for arquivo in /usr/bin/kvr-desktop /usr/share/applications/kvr-desktop.desktop /usr/share/kvr-desktop; do
  confere "removido: $arquivo" test ! -e "$raiz$arquivo"
done
confere "os dicionários do usuário ficam" cmp -s "$dic/AGUA.TXT" <(printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n')
