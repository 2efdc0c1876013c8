# What the test scripts under wine share; sourced by scripts/test-windows.sh and the scripts it calls.
# Expects WINE, WINESERVER and WINEPREFIX in the environment.

# shellcheck source=../support/confere.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/confere.sh"

# The X window titled exactly $1, if there is one (needs DISPLAY).
janela() {
  { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | head -n 1
}
ha_janela() {
  [ -n "$(janela "$1")" ]
}
quantas_janelas() {
  { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | wc -l
}

# A private X server for the windows that must be real; its display becomes DISPLAY.
inicia_xvfb() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  espera 10 xdpyinfo >/dev/null 2>&1
}
para_xvfb() {
  [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# The Linux path of a Windows path in the prefix.
caminho_linux() {
  "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'
}
# The Windows path of a Linux path (Z:\...).
caminho_windows() {
  "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'
}
# A variable of the Windows environment (LOCALAPPDATA, APPDATA ...).
variavel_windows() {
  "$WINE" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'
}

# A value of the version resource of a Windows program, as Explorer shows it: a string of it
# (FileDescription, FileVersion, ProductVersion ...), or its binary file or product version ("binaria
# FileVersion", "binaria ProductVersion") as four numbers. Needs wrestool (icoutils).
versao_do_exe() {
  local exe=$1 campo=$2 recurso desloc
  recurso=$(mktemp)
  wrestool -x --raw --type=16 "$exe" >"$recurso" 2>/dev/null
  if [ "$campo" = "binaria" ]; then
    # VS_FIXEDFILEINFO: its signature, then the file version and the product version (most
    # significant half first, each half as two 16-bit numbers, little-endian).
    desloc=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$recurso" | head -n 1 | cut -d: -f1)
    [ -n "$desloc" ] && od -An -tu2 -j $((desloc + 8 + ${3:-0})) -N 8 "$recurso" | awk '{ print $2 "." $1 "." $4 "." $3 }'
  else
    # Every part is aligned on two bytes: read whole as UTF-16, the strings stand between NULs (a name
    # after its entry's header, which reads as a few odd characters, its value alone).
    iconv -c -f UTF-16LE -t UTF-8 "$recurso" | tr '\0' '\n' | grep -v '^$' |
      awk -v campo="$campo" 'substr(anterior, length(anterior) - length(campo) + 1) == campo { print; exit }
                             { anterior = $0 }'
  fi
  rm -f "$recurso"
}
versao_binaria_arquivo() { versao_do_exe "$1" binaria 0; }
versao_binaria_produto() { versao_do_exe "$1" binaria 8; }
# The application manifest a Windows program carries.
manifesto_do_exe() {
  wrestool -x --raw --type=24 "$1" 2>/dev/null
}
