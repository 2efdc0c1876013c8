#!/usr/bin/env bash
# Long walks of the session walk (tests/modelo, test_passeio) over fresh seeds: by default 350 seeds of
# 3,000 steps, 1,050,000 steps, from a first seed taken from the clock (so each run walks seeds never
# walked before). Not part of CI: run it after every change of the link or the session.
#
#   scripts/passeio-longo.sh [SEEDS [STEPS [FIRST_SEED]]]
#
# It prints the seeds it walked and its figures; a failure prints its seed and last steps, and replays
# alone with
#   KVR_MODELO_SEMENTE=<seed> KVR_MODELO_PASSOS=<steps> build/tests/modelo/test_passeio
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_BUILD_DIR:-$root/build}
sementes=${1:-350}
passos=${2:-3000}
primeira=${3:-$(( $(date +%s) % 1000000000 + 10000 ))}
KVR_TARGETS=test_passeio nice "$root/scripts/build.sh" >/dev/null
echo "session walk: $sementes seeds of $passos steps from seed $primeira" >&2
export KVR_MODELO_SEMENTES="$sementes" KVR_MODELO_PASSOS="$passos" KVR_MODELO_PRIMEIRA="$primeira"
exec nice "$build/tests/modelo/test_passeio" --gtest_filter='SessionWalk.RandomSteps*'
