#!/usr/bin/env bash
# Builds every Windows package of KVR Desktop into build-windows/pacotes/ (or $KVR_WINDOWS_BUILD_DIR):
#   kvr-desktop-VERSION-windows-x64.zip             the portable folder KVR-Desktop-VERSION: kvr-desktop.exe, an
#                                                   empty Dic, LEIA-ME.txt and LICENCA.txt
#   kvr-desktop-VERSION-windows-x64-instalador.exe  the installer (per user, Start menu, Dic kept on uninstall)
# kvr-desktop.exe is static: nothing else has to sit beside it. Ends with the packages and their sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_WINDOWS_BUILD_DIR:-$root/build-windows}

"$root/scripts/install-deps.sh" nsis zip binutils-mingw-w64-x86-64
"$root/scripts/build-windows.sh" kvr-desktop

versao=$(sed -n 's/^set(KVR_VERSION_TEXT "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
# Windows' four numbers for it, as the .exe has them (the project's version, from the configure).
IFS=. read -r maior menor _ <<<"$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
versao_windows=$maior.$menor.0.0
nome=kvr-desktop-$versao-windows-x64
saida=$build/pacotes
pasta=$saida/KVR-Desktop-$versao
rm -rf "$saida"
mkdir -p "$pasta/Dic"

x86_64-w64-mingw32-strip -o "$pasta/kvr-desktop.exe" "$build/kvr-desktop.exe"
# Notepad reads the text as UTF-8 by its mark; Windows ends lines with CR LF. The guide names the
# folder with its version.
{ printf '\357\273\277'; sed "s/@VERSAO@/$versao/g; s/\$/\r/" "$root/packaging/windows/LEIA-ME.txt"; } >"$pasta/LEIA-ME.txt"
{ printf '\357\273\277'; sed 's/$/\r/' "$root/packaging/LICENSE"; } >"$pasta/LICENCA.txt"

(cd "$saida" && zip -q -r -X "$nome.zip" "$(basename "$pasta")")

makensis -V2 -NOCD -DVERSAO="$versao" -DVERSAO_WINDOWS="$versao_windows" -DEXE="$pasta/kvr-desktop.exe" \
  -DLEIAME="$pasta/LEIA-ME.txt" -DLICENCA="$pasta/LICENCA.txt" -DICONE="$build/icone/kvr-desktop.ico" \
  -DSAIDA="$saida/$nome-instalador.exe" "$root/packaging/windows/kvr-desktop.nsi"

for arquivo in "$pasta/kvr-desktop.exe" "$saida/$nome.zip" "$saida/$nome-instalador.exe"; do
  printf '%s: %s bytes (%s MB)\n' "$arquivo" "$(stat -c %s "$arquivo")" \
    "$(awk -v b="$(stat -c %s "$arquivo")" 'BEGIN { printf "%.1f", b / 1048576 }')"
done
