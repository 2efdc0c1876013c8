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
