#!/usr/bin/env bash
# Builds and tests the configuration without Qt (-DKVR_BUILD_GUI=OFF): the store alone, its tests, the
# crash-safety check and the corpus replays of the store's fuzz targets. Proves the store needs nothing
# but the standard library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_SEM_QT_BUILD_DIR:-$root/build-sem-qt}
"$root/scripts/install-deps.sh"
KVR_BUILD_DIR="$build" "$root/scripts/build.sh" -DKVR_BUILD_GUI=OFF
cd "$build"
ctest --output-on-failure --no-tests=error --parallel "${KVR_JOBS:-2}" "$@"
