#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, or only those named as
# arguments; does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-translations-l10n libqt6svg6
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils imagemagick
)
[ $# -gt 0 ] && packages=("$@")
[ "${KVR_EXTRA_PACKAGES:-}" ] && read -r -a extra <<<"$KVR_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instalando pacotes: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
