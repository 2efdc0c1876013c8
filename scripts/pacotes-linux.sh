#!/usr/bin/env bash
# Builds the Linux release packages into build-rel/pacotes/ (or $KVR_REL_BUILD_DIR/pacotes), from a
# Release build without the tests and benchmarks:
#   KVR-Desktop-VERSION-Linux.tar.gz   the portable folder (Dic beside the program)
#   kvr-desktop_VERSION_ARCH.deb       the Debian package (installed into the system, Dic in each user's
#                                      data folder; `sudo apt install ./kvr-desktop_*.deb`)
# Ends with the packages and their sizes. scripts/test-debian.sh installs the .deb on a clean Debian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_REL_BUILD_DIR:-$root/build-rel}
jobs=${KVR_JOBS:-2}

# dpkg-dev: dpkg-shlibdeps, which gives the .deb the libraries the programs link as its dependencies.
"$root/scripts/install-deps.sh" --build-only
"$root/scripts/install-deps.sh" dpkg-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVR_BUILD_TESTS=OFF \
  ${KVR_WERROR:+-DKVR_WERROR="$KVR_WERROR"} >/dev/null
nice -n 10 cmake --build "$build" --parallel "$jobs"

saida=$build/pacotes
rm -rf "$saida"
(cd "$build" && cpack -G "TGZ;DEB" -B "$saida" >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
rm -rf "$saida/_CPack_Packages"
for arquivo in "$saida"/*.tar.gz "$saida"/*.deb; do
  printf '%s: %s bytes (%s MB)\n' "$arquivo" "$(stat -c %s "$arquivo")" \
    "$(awk -v b="$(stat -c %s "$arquivo")" 'BEGIN { printf "%.1f", b / 1048576 }')"
done
