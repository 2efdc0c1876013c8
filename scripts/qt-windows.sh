#!/usr/bin/env bash
# Builds a static Qt (qtbase: Core, Gui, Widgets, Test, the Windows platform plugin and the Vista style)
# for 64-bit Windows with mingw-w64, from Debian's own qt6-base source package, and installs it into a
# cache outside the repository. Does nothing when the cache for this exact Qt version and configuration
# is there. Prints the install prefix as its last line.
#
# The source comes through apt with a private source list made from the machine's own apt sources (the
# same archives, Types: deb-src), so no host name is written anywhere and the system's apt is untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KVR_JOBS:-2}

"$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools \
  dpkg-dev xz-utils >&2

versao=$(dpkg-query -W -f='${Version}' qt6-base-dev) # the host's tools (moc, rcc) must be the same version
# Everything that changes the result is in the cache's name. Without OpenGL, Qt 6.4 still turns on its
# dynamic OpenGL loading for Windows, and the Windows platform plugin then does not compile.
opcoes=(
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF -DQT_GENERATE_SBOM=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF
)
marca=$(printf '%s\n' "$versao" "${opcoes[@]}" | sha256sum | cut -c1-12)
cache=${KVR_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kvr-desktop}
prefixo=$cache/qt-${versao%%+*}-mingw-static-$marca

if [ -f "$prefixo/.completo" ]; then
  echo "Qt para Windows já construído (cache): $prefixo" >&2
  echo "$prefixo"
  exit 0
fi

inicio=$(date +%s)
trabalho=$cache/trabalho-$marca
rm -rf "$trabalho"
mkdir -p "$trabalho/apt/lists/partial" "$trabalho/apt/sources.list.d"

# deb-src entries for the archives the machine already uses.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$trabalho/apt/sources.list.d/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$trabalho/apt/sources.list"
else
  : >"$trabalho/apt/sources.list"
fi
apt_opts=(-o "Dir::Etc::SourceList=$trabalho/apt/sources.list" -o "Dir::Etc::SourceParts=$trabalho/apt/sources.list.d"
  -o "Dir::State::Lists=$trabalho/apt/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
echo "Baixando o código-fonte de qt6-base $versao" >&2
apt-get "${apt_opts[@]}" update -qq >&2
(cd "$trabalho" && apt-get "${apt_opts[@]}" source --download-only -qq "qt6-base=$versao" >&2)
orig=$(ls "$trabalho"/qt6-base_*.orig.tar.* | head -n 1)
mkdir -p "$trabalho/src"
tar -xf "$orig" -C "$trabalho/src" --strip-components=1

echo "Configurando qtbase para x86_64-w64-mingw32" >&2
nice -n 10 cmake -S "$trabalho/src" -B "$trabalho/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DKVR_SEM_EMULADOR=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefixo" "${opcoes[@]}" >"$trabalho/configure.log" 2>&1 ||
  { tail -n 40 "$trabalho/configure.log" >&2; exit 1; }
echo "Compilando qtbase (-j$jobs)" >&2
nice -n 10 cmake --build "$trabalho/build" --parallel "$jobs" >"$trabalho/build.log" 2>&1 ||
  { tail -n 40 "$trabalho/build.log" >&2; exit 1; }
cmake --install "$trabalho/build" >"$trabalho/install.log" 2>&1 || { tail -n 20 "$trabalho/install.log" >&2; exit 1; }
touch "$prefixo/.completo"
rm -rf "$trabalho"
echo "Qt para Windows construído em $(($(date +%s) - inicio)) s: $prefixo" >&2
echo "$prefixo"
