#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (--build-only: building and
# running alone, what run.sh needs), or only those named as arguments; does nothing when all are there.
# When another program holds the package system's lock (an update running in the background), it waits
# for it instead of failing.
set -euo pipefail

compilacao=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-translations-l10n libqt6svg6
)
testes=(
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool imagemagick faketime
  at-spi2-core dbus-daemon libglib2.0-bin
  dpkg-dev
)
packages=("${compilacao[@]}" "${testes[@]}")
if [ "${1:-}" = --build-only ]; then
  packages=("${compilacao[@]}")
  shift
fi
[ $# -gt 0 ] && packages=("$@")
[ "${KVR_EXTRA_PACKAGES:-}" ] && read -r -a extra <<<"$KVR_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
espera=${KVR_APT_ESPERA:-600} # seconds to wait for another apt-get or dpkg
registro=$(mktemp)
trap 'rm -f "$registro"' EXIT

# apt-get waits for dpkg's lock itself (DPkg::Lock::Timeout), but not for the lock of the package lists
# that `apt-get update` takes: that one is tried again every few seconds.
apt_get() {
  local fim=$((SECONDS + espera)) avisado=""
  while :; do
    if $sudo apt-get -o DPkg::Lock::Timeout="$espera" "$@" 2>"$registro"; then
      cat "$registro" >&2
      return 0
    fi
    if ! grep -q "Could not get lock" "$registro" || [ $SECONDS -ge $fim ]; then
      cat "$registro" >&2
      return 1
    fi
    [ -n "$avisado" ] || echo "Outro programa está instalando pacotes; aguardando que termine..." >&2
    avisado=1
    sleep "${KVR_APT_INTERVALO:-5}"
  done
}

echo "Instalando pacotes: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
