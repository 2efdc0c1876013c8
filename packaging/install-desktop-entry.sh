#!/usr/bin/env bash
# Adds KVR Desktop to the desktop menu of the current user, pointing at this unpacked folder.
# Run it again after moving the folder.
set -euo pipefail
pasta=$(cd "$(dirname "$0")" && pwd)
case "$pasta" in
  *[[:cntrl:]]*) echo "Caminho da pasta com caracteres de controle: renomeie a pasta." >&2; exit 1 ;;
esac

# Desktop entries read backslash escapes in every value, and Exec has its own quoting and % codes.
valor() { printf '%s' "${1//\\/\\\\}"; }
exec_q=${pasta//\\/\\\\}; exec_q=${exec_q//\"/\\\"}; exec_q=${exec_q//\`/\\\`}; exec_q=${exec_q//\$/\\\$}
exec_q=$(valor "$exec_q"); exec_q=${exec_q//%/%%}

destino=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$destino"
temporario=$(mktemp "$destino/.kvr-desktop.XXXXXX")
while IFS= read -r linha; do
  case "$linha" in
    Exec=*) printf 'Exec="%s/kvr-desktop"\n' "$exec_q" ;;
    Icon=*) printf 'Icon=%s/kvr-desktop.svg\n' "$(valor "$pasta")" ;;
    *) printf '%s\n' "$linha" ;;
  esac
done <"$pasta/kvr-desktop.desktop" >"$temporario"
chmod 644 "$temporario"
mv -f "$temporario" "$destino/kvr-desktop.desktop"
echo "Atalho criado: $destino/kvr-desktop.desktop"
