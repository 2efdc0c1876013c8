#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests and benchmarks) and starts it.
# Arguments go to the program (--help, --version).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --build-only
KVR_TARGETS=kvr-desktop "$root/scripts/build.sh"
exec "${KVR_BUILD_DIR:-$root/build}/kvr-desktop" "$@"
