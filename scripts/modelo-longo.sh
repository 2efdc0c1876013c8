#!/usr/bin/env bash
# Long walks of the model-based test of the window (tests/modelo): many seeds, many steps each.
#
#   scripts/modelo-longo.sh [SEEDS [STEPS [FIRST_SEED]]]     (defaults: 250 seeds of 4000 steps from seed 1000)
#
# A failure prints its seed and last steps; replay it alone with
#   KVR_MODELO_SEMENTE=<seed> KVR_MODELO_PASSOS=<steps> build/tests/modelo/test_modelo
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_BUILD_DIR:-$root/build}
sementes=${1:-250}
passos=${2:-4000}
primeira=${3:-1000}
"$root/scripts/install-deps.sh"
KVR_TARGETS=test_modelo "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen KVR_MODELO_SEMENTES="$sementes" KVR_MODELO_PASSOS="$passos" KVR_MODELO_PRIMEIRA="$primeira"
exec "$build/tests/modelo/test_modelo"
