#!/usr/bin/env bash
# Plants each plausible fault of tests/mutantes/ (one patch each, its first line saying what it breaks)
# in a scratch copy of the committed sources, builds, runs the store, session, link and window suites and both
# model walks, and prints which tests caught it. Not part of CI: a habit, run by hand after changes.
#   scripts/mutantes.sh [PATCH...]     # all of tests/mutantes/ when none is named
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=${KVR_MUTANTES_DIR:-$root/build-mutantes}
jobs=${KVR_JOBS:-2}
arvore=$scratch/arvore
build=$scratch/build
export QT_QPA_PLATFORM=offscreen

"$root/scripts/install-deps.sh" patch >&2
mutantes=("$@")
[ ${#mutantes[@]} -gt 0 ] || mutantes=("$root"/tests/mutantes/*.patch)

rm -rf "$arvore"
mkdir -p "$arvore" "$build"
git -C "$root" archive HEAD | tar -x -C "$arvore"
cmake -S "$arvore" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
alvos=(test_store test_sessao test_link test_app test_passeio test_modelo)

# Runs every suite; prints the tests that failed, one "program: Suite.Test" a line.
roda() {
  local programa saida
  for programa in tests/store/test_store tests/sessao/test_sessao tests/link/test_link tests/app/test_app \
                  tests/modelo/test_passeio tests/modelo/test_modelo; do
    saida=$(cd "$build" && timeout -k 5 600 "./$programa" --gtest_brief=1 2>&1) || true
    grep -o '^\[  FAILED  \] [A-Za-z0-9_/.]*' <<<"$saida" | sed "s|^\[  FAILED  \] |$(basename "$programa"): |" | sort -u || true
    if grep -q 'terminate called\|Segmentation fault\|Aborted' <<<"$saida"; then
      echo "$(basename "$programa"): crashed"
    fi
  done
}

constroi() { nice cmake --build "$build" --parallel "$jobs" --target "${alvos[@]}" >"$scratch/build.log" 2>&1; }

echo "Sem mutante: construindo e rodando" >&2
constroi || { tail -n 30 "$scratch/build.log" >&2; exit 1; }
base=$(roda)
if [ -n "$base" ]; then
  echo "As suítes já falham sem mutante:" >&2
  echo "$base" >&2
  exit 1
fi

printf '%-32s %s\n' "mutante" "pego por"
vivos=0
for mutante in "${mutantes[@]}"; do
  nome=$(basename "$mutante" .patch)
  # A patch the code has moved away from says so, and the others still run.
  if ! (cd "$arvore" && patch -s -p1 --dry-run <"$mutante" >/dev/null 2>&1); then
    printf '%-32s %s\n' "$nome" "(não se aplica mais: refaça o patch)"
    continue
  fi
  (cd "$arvore" && patch -s -p1 <"$mutante")
  if constroi; then
    pegos=$(roda)
  else
    pegos="(does not build)"
  fi
  (cd "$arvore" && patch -s -R -p1 <"$mutante")
  if [ -z "$pegos" ]; then
    vivos=$((vivos + 1))
    printf '%-32s %s\n' "$nome" "NINGUÉM: $(head -n 1 "$mutante")"
  else
    # Per suite: how many of its tests failed, and the first of them.
    printf '%-32s %s\n' "$nome" "$(awk -F': ' '!($1 in n) {ordem[++k] = $1; primeiro[$1] = $2} {n[$1]++}
      END {for (i = 1; i <= k; i++) printf "%s %d (%s)  ", ordem[i], n[ordem[i]], primeiro[ordem[i]]}' <<<"$pegos")"
  fi
done
constroi >/dev/null 2>&1 || true
echo "mutantes: ${#mutantes[@]}, vivos: $vivos"
