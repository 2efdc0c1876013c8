#!/usr/bin/env bash
# Builds the Debian package from the already built programs and checks it without installing it: its
# control fields (the Qt run-time packages among its dependencies), its files (the programs in /usr/bin,
# the menu entry, the icon, the mark of a system installation) and, unpacked into a temporary root, the
# program started from its /usr/bin headless: it keeps Dic in the user's data folder and makes nothing
# beside itself. scripts/test-debian.sh installs the package for real on a clean Debian.
# Arguments: build folder, version text.
set -euo pipefail
build=$1 versao=$2

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvr-deb.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

timeout 60 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pacote" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log" >&2; falha "cpack não gerou o pacote .deb"; }
deb=$tmp/pacote/kvr-desktop_${versao}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || falha "esperado $(basename "$deb"), achados: $(ls "$tmp/pacote")"

campo() { dpkg-deb -f "$deb" "$1"; }
[ "$(campo Package)" = kvr-desktop ] || falha "Package: $(campo Package)"
[ "$(campo Version)" = "$versao" ] || falha "Version: $(campo Version)"
dependencias=$(campo Depends)
for pacote in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
  grep -qE "(^|, )$pacote( |,|$)" <<<"$dependencias" || falha "Depends sem $pacote: $dependencias"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$tmp/conteudo.txt"
for arquivo in /usr/bin/kvr-desktop /usr/share/applications/kvr-desktop.desktop \
               /usr/share/icons/hicolor/scalable/apps/kvr-desktop.svg /usr/share/kvr-desktop/instalado-no-sistema \
               /usr/share/doc/kvr-desktop/copyright; do
  grep -qxF "$arquivo" "$tmp/conteudo.txt" || falha "falta $arquivo no pacote"
done
if grep -q '/Dic' "$tmp/conteudo.txt"; then falha "o pacote traz uma pasta Dic"; fi

# Unpacked, started as if installed: a user whose dictionary is in their data folder.
raiz=$tmp/raiz
dpkg-deb -x "$deb" "$raiz"
casa=$tmp/casa
mkdir -p "$casa/.config" "$tmp/dados/kvr-desktop/Dic" "$tmp/runtime"
chmod 700 "$tmp/runtime"
printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n' >"$tmp/dados/kvr-desktop/Dic/AGUA.TXT"
# A serial device that opens: the pseudo-terminal `script` gives the program as its terminal.
printf '[General]\nPorta%%20Serial=0\nDispositivo%%20Serial=/dev/tty\n' >"$casa/.config/Lorvane.conf"
relatorio=$tmp/relatorio.txt
status=0
timeout 20 env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$casa" XDG_CONFIG_HOME="$casa/.config" \
  XDG_DATA_HOME="$tmp/dados" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen KVR_RELATORIO_INICIO="$relatorio" \
  script -qec "exec $(printf '%q' "$raiz/usr/bin/kvr-desktop")" /dev/null </dev/null >"$tmp/programa.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/programa.log" >&2; falha "kvr-desktop terminou com código $status"; }
grep -qxF "titulo=KVR Desktop $versao" "$relatorio" || { cat "$relatorio" >&2; falha "título errado"; }
grep -qxF "dic=AGUA" "$relatorio" || { cat "$relatorio" >&2; falha "o dicionário da pasta de dados não aparece"; }
[ ! -e "$raiz/usr/bin/Dic" ] || falha "kvr-desktop criou Dic ao lado de si, em /usr/bin"
echo "ok: $(basename "$deb")"
