#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KVR_BUILD_DIR): everything, or only the targets
# named in $KVR_TARGETS (space-separated). Arguments, and those in $KVR_CMAKE_ARGS (space-separated),
# go to the CMake configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_BUILD_DIR:-$root/build}
jobs=${KVR_JOBS:-2}
# KVR_WERROR=ON (CI) makes every warning an error. Passed only when set: a configure step that changes
# it rebuilds everything, and run.sh, test.sh and CI may take turns in one folder.
extras=()
[ -n "${KVR_CMAKE_ARGS:-}" ] && read -r -a extras <<<"$KVR_CMAKE_ARGS"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KVR_WERROR:+-DKVR_WERROR="$KVR_WERROR"} \
  ${extras[@]+"${extras[@]}"} "$@" >/dev/null
alvos=()
[ -n "${KVR_TARGETS:-}" ] && read -r -a alvos <<<"$KVR_TARGETS"
cmake --build "$build" --parallel "$jobs" ${alvos[@]+--target "${alvos[@]}"}
