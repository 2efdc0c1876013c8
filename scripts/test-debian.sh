#!/usr/bin/env bash
# Tests on a clean Debian made here with debootstrap (the machine's own suite and apt sources), each step
# on a fresh copy of it; ends with "debian: N passed, M failed". As root: it mounts /proc and a /dev with
# no serial device inside the copy, in a mount namespace of its own.
#   deb   the Debian package that scripts/pacotes-linux.sh builds: `apt install ./kvr-desktop_*.deb`,
#         the program started by a user (offscreen) with Dic in the user's data folder, removed, the
#         dictionaries kept
#   run   the README's run command where the tests never ran: ./scripts/run.sh from nothing (packages, a
#         build of the program alone, its first window), timed; GoogleTest stays uninstalled
# KVR_DEBIAN_PASSOS names the steps (default: both). The clean system is kept for a week as a tar file in
# ~/.cache/kvr-desktop (debootstrap itself takes minutes); each step downloads its packages anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trabalho=${KVR_DEBIAN_DIR:-$root/build-debian}
cache=${KVR_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kvr-desktop}
passos=" ${KVR_DEBIAN_PASSOS:-deb run} "
quer() { [[ "$passos" == *" $1 "* ]]; }
inicio_total=$SECONDS
[ "$(id -u)" -eq 0 ] || { echo "test-debian.sh precisa rodar como root (debootstrap, chroot, mount)" >&2; exit 1; }

"$root/scripts/install-deps.sh" debootstrap dpkg-dev
# shellcheck source=../tests/support/confere.sh
source "$root/tests/support/confere.sh"
# shellcheck source=../tests/debian/comum.sh
source "$root/tests/debian/comum.sh"
mkdir -p "$trabalho"
raiz=$trabalho/raiz
trap 'rm -rf "$raiz"' EXIT
total_passou=0 total_falhou=0

if quer deb; then
  echo "== deb"
  passou=0 falhou=0 t0=$SECONDS
  "$root/scripts/pacotes-linux.sh" | sed 's/^/  /'
  deb=$(ls "${KVR_REL_BUILD_DIR:-$root/build-rel}"/pacotes/kvr-desktop_*.deb)
  cria_debian "$raiz" "$cache"
  source "$root/tests/debian/pacote.sh"
  echo "deb: $passou passed, $falhou failed in $((SECONDS - t0)) s"
  total_passou=$((total_passou + passou)) total_falhou=$((total_falhou + falhou))
fi

if quer run; then
  echo "== run"
  passou=0 falhou=0 t0=$SECONDS
  cria_debian "$raiz" "$cache"
  source "$root/tests/debian/run.sh"
  echo "run: $passou passed, $falhou failed in $((SECONDS - t0)) s"
  total_passou=$((total_passou + passou)) total_falhou=$((total_falhou + falhou))
fi

echo "debian: $total_passou passed, $total_falhou failed ($((SECONDS - inicio_total)) s)"
[ "$total_falhou" -eq 0 ]
