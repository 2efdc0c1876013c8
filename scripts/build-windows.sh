#!/usr/bin/env bash
# Builds KVR Desktop for 64-bit Windows into build-windows/ (or $KVR_WINDOWS_BUILD_DIR): mingw-w64, a
# static Qt built once from Debian's qt6-base source (scripts/qt-windows.sh, cached outside the
# repository) and GoogleTest from Debian's source. Builds the targets named as arguments (default:
# kvr-desktop). Installs what is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${KVR_JOBS:-2}

"$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest qt6-base-dev \
  qt6-base-dev-tools qt6-translations-l10n librsvg2-bin icoutils
qt=$("$root/scripts/qt-windows.sh" | tail -n 1)
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# GoogleTest from Debian's source package, built with the same compiler into the build folder.
gtest=$build/googletest
if [ ! -f "$build/googletest-build/CMakeCache.txt" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" -DCMAKE_INSTALL_MESSAGE=NEVER >/dev/null
fi
nice -n 10 cmake --build "$build/googletest-build" --target install --parallel "$jobs" >/dev/null

# Qt's tools (moc, rcc, uic) are the host's, of the same version. KVR_WERROR is passed only when set, as
# in build.sh: CI and a developer's runs then take turns in one folder without rebuilding everything.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DKVR_BUILD_GUI=ON -DKVR_QT_WINDOWS="$qt" -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake ${KVR_WERROR:+-DKVR_WERROR="$KVR_WERROR"} \
  -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
[ $# -gt 0 ] || set -- kvr-desktop
nice -n 10 cmake --build "$build" --parallel "$jobs" --target "$@"
