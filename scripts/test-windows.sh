#!/usr/bin/env bash
# Builds the store and its tests for 64-bit Windows with mingw-w64 and runs them under wine, headless:
# once with the Western ANSI code page (1252) and once with the Japanese one (932), where a file name
# that goes through a narrow call loses its accents. Installs what is missing; ends with the counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${KVR_JOBS:-2}
limite=${KVR_WINE_TIMEOUT:-300} # seconds for one run of the tests under wine

"$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64 locales

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# GoogleTest from Debian's source package, built with the same compiler into the build folder.
gtest=$build/googletest
if [ ! -f "$build/googletest-build/CMakeCache.txt" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" -DCMAKE_INSTALL_MESSAGE=NEVER >/dev/null
fi
cmake --build "$build/googletest-build" --target install --parallel "$jobs"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DKVR_BUILD_GUI=OFF -DKVR_WERROR="${KVR_WERROR:-OFF}" -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build" --target test_store --parallel "$jobs"

# Wine: its own prefix in the build folder, no display, no Mono or Gecko prompts, no debug chatter.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout -k 10 "$limite" "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
# Wine takes its ANSI code page from the locale; the Japanese one is defined inside the build folder.
if [ ! -d "$build/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$build/locale"
  localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8"
fi

passed=0 failed=0 rc=0
for locale in C.UTF-8 ja_JP.UTF-8; do
  log=$build/test_store-$locale.log
  inicio=$(date +%s%N)
  set +e
  env -u LANG -u LANGUAGE LOCPATH="$build/locale" LC_ALL="$locale" timeout -k 10 "$limite" \
    "$wine" "$build/tests/store/test_store.exe" --gtest_brief=1 >"$log" 2>&1
  status=$?
  set -e
  ms=$((($(date +%s%N) - inicio) / 1000000))
  grep -v '^\[==========\]\|^\[  PASSED  \]' "$log" || true
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log")
  p=${p:-0} f=${f:-0}
  [ "$status" -ne 124 ] || echo "test_store.exe ($locale) did not end within $limite s"
  # A run that crashed or was cut off counts as one failure.
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  printf 'test_store.exe under wine, %s: %d passed, %d failed in %d.%03d s (exit %d; log %s)\n' \
    "$locale" "$p" "$f" $((ms / 1000)) $((ms % 1000)) "$status" "$log"
  passed=$((passed + p)) failed=$((failed + f))
  [ "$status" -eq 0 ] || rc=1
done
echo "windows: $passed passed, $failed failed"
exit $rc
