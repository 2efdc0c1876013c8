#!/usr/bin/env bash
# Fuzzes the store and the receive path: builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer), runs each for a bounded time, keeps its corpus small under
# tests/fuzz-corpus/<target>/ and prints a summary per target: executions, time, findings.
#
#   scripts/fuzz.sh [-t SECONDS] [TARGET...]
#
# -t (or KVR_FUZZ_SECONDS): time per target, default 60. TARGET: fuzz_leitura_dic, fuzz_catalogo,
# fuzz_regras_texto, fuzz_recepcao (needs Qt; KVR_FUZZ_GUI=OFF leaves it out); default all.
# KVR_FUZZ_BUILD_DIR: build folder (default build-fuzz). KVR_FUZZ_MAX_CORPUS: corpus files kept per
# target besides the seed-* and regressao-* files, which are always kept (default 30).
# A finding is left in <build>/fuzz-achados/<target>/ and makes the script exit with 1; fix it and add
# the input to the corpus as regressao-<what>, so the ordinary test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVR_FUZZ_BUILD_DIR:-$root/build-fuzz}
segundos=${KVR_FUZZ_SECONDS:-60}
max_corpus=${KVR_FUZZ_MAX_CORPUS:-30}
gui=${KVR_FUZZ_GUI:-ON}

alvos=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) segundos=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) alvos+=("$1"); shift ;;
  esac
done
if [ ${#alvos[@]} -eq 0 ]; then
  alvos=(fuzz_leitura_dic fuzz_catalogo fuzz_regras_texto)
  [ "$gui" = ON ] && alvos+=(fuzz_recepcao)
fi

# clang and its fuzzer runtime only for this script: ordinary builds never install them.
KVR_EXTRA_PACKAGES="${KVR_EXTRA_PACKAGES:-} clang libclang-rt-14-dev" "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKVR_BUILD_FUZZ=ON -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_GUI="$gui" >/dev/null
cmake --build "$build" --target "${alvos[@]}" --parallel "${KVR_JOBS:-2}"

# The targets write a scratch Dic folder per input: keep it in memory when we can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Options per target.
opcoes_de() {
  case "$1" in
    fuzz_leitura_dic) echo "-max_len=4096" ;;
    fuzz_catalogo) echo "-max_len=4096" ;;
    fuzz_regras_texto) echo "-max_len=256" ;;
    fuzz_recepcao) echo "-max_len=4096" ;;
  esac
}

fixos() { find "$1" -maxdepth 1 -type f \( -name 'seed-*' -o -name 'regressao-*' \); }
variaveis() { find "$1" -maxdepth 1 -type f ! -name 'seed-*' ! -name 'regressao-*'; }

resumo=()
total_achados=0
mkdir -p "$build/fuzz-logs"
for alvo in "${alvos[@]}"; do
  exe="$build/fuzz/$alvo"
  corpus="$root/tests/fuzz-corpus/$alvo"
  achados="$build/fuzz-achados/$alvo"
  log="$build/fuzz-logs/$alvo.log"
  mkdir -p "$corpus" "$achados"
  read -r -a opcoes <<<"$(opcoes_de "$alvo")"
  trabalho=$(mktemp -d)
  novo=$(mktemp -d)
  cp -p "$corpus"/. "$trabalho"/ -r
  antes=$(find "$achados" -type f | wc -l)

  echo "== $alvo: ${segundos} s"
  inicio=$(date +%s)
  # A finding stops the run; the other targets still run.
  "$exe" -max_total_time="$segundos" -print_final_stats=1 -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$achados/" "${opcoes[@]}" "$trabalho" >"$log" 2>&1 || true
  fim=$(date +%s)
  execucoes=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  depois=$(find "$achados" -type f | wc -l)
  novos=$((depois - antes))
  total_achados=$((total_achados + novos))

  # Keep the corpus small: the seeds and regressions always, then the inputs that a merge finds still
  # reach new code (edges, not hit counts), smallest first, at most max_corpus files.
  fixos "$corpus" | xargs -r cp -p -t "$novo"
  "$exe" -merge=1 -use_counters=0 "${opcoes[@]}" "$novo" "$trabalho" >>"$log" 2>&1 || true
  variaveis "$corpus" | xargs -r rm -f
  variaveis "$novo" | xargs -r stat -c '%s %n' | sort -n -k1,1 -k2 >"$novo.lista"
  head -n "$max_corpus" "$novo.lista" | cut -d' ' -f2- | xargs -r cp -p -t "$corpus"
  arquivos=$(find "$corpus" -maxdepth 1 -type f | wc -l)
  rm -rf "$trabalho" "$novo" "$novo.lista"

  resumo+=("$(printf '%-20s %12s %8s %9s %8s' "$alvo" "${execucoes:-?}" "$((fim - inicio)) s" "$novos" "$arquivos")")
  if [ "$novos" -gt 0 ]; then
    grep -E 'ERROR|invariante|SUMMARY' "$log" | head -5 || true
    find "$achados" -type f -newermt "@$inicio" | sed "s|^|   achado: |; s|\$|   (reproduzir: $exe <arquivo>)|"
  fi
done

echo
echo "Resumo do fuzzing (${segundos} s por alvo; logs em $build/fuzz-logs)"
printf '%-20s %12s %8s %9s %8s\n' alvo execuções tempo achados corpus
printf '%s\n' "${resumo[@]}"
[ "$total_achados" -eq 0 ]
