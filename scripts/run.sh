#!/usr/bin/env bash
# Installs what is missing, builds and starts KVR Desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${KVR_BUILD_DIR:-$root/build}/kvr-desktop"
