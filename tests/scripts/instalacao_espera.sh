#!/usr/bin/env bash
# scripts/install-deps.sh against a made-up apt-get (first on PATH): it waits while another program holds
# the package system's lock, fails at once on any other error, installs without recommended packages,
# and --build-only asks for no test tool. Nothing is installed and no lock of the machine is touched.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

mkdir "$tmp/bin"
# Every package is missing; apt-get fails with the lock message while $tmp/ocupado-N files remain.
cat >"$tmp/bin/dpkg-query" <<'FIM'
#!/bin/sh
exit 1
FIM
cat >"$tmp/bin/apt-get" <<'FIM'
#!/bin/sh
echo "$*" >>"$TMP_APT/chamadas"
for f in "$TMP_APT"/ocupado-*; do
  [ -e "$f" ] || break
  rm -f "$f"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 99 (apt-get)" >&2
  exit 100
done
[ -e "$TMP_APT/quebrado" ] && { echo "E: Unable to locate package nada" >&2; exit 100; }
exit 0
FIM
cat >"$tmp/bin/sudo" <<'FIM'
#!/bin/sh
exec "$@"
FIM
chmod +x "$tmp/bin/"*
roda() { env PATH="$tmp/bin:$PATH" TMP_APT="$tmp" KVR_APT_INTERVALO=0 "$@"; }

# Held twice by another program, then free: waits, says so once, installs.
touch "$tmp/ocupado-1" "$tmp/ocupado-2"
roda "$script" --build-only >"$tmp/saida" 2>"$tmp/erro" || { cat "$tmp/erro" >&2; falha "não esperou a trava"; }
[ "$(grep -c aguardando "$tmp/erro")" = 1 ] || { cat "$tmp/erro" >&2; falha "aviso de espera"; }
[ "$(grep -c ' update' "$tmp/chamadas")" = 3 ] || { cat "$tmp/chamadas" >&2; falha "update repetido"; }
instalacao=$(grep ' install ' "$tmp/chamadas")
grep -q -- '-o DPkg::Lock::Timeout=' <<<"$instalacao" || falha "install sem DPkg::Lock::Timeout: $instalacao"
grep -q -- '--no-install-recommends' <<<"$instalacao" || falha "install sem --no-install-recommends"
grep -q 'qt6-base-dev' <<<"$instalacao" || falha "faltam os pacotes de compilação: $instalacao"
if grep -qE 'libgtest-dev|xvfb|imagemagick' <<<"$instalacao"; then falha "--build-only pediu ferramentas de teste"; fi

# The full list has the test tools.
: >"$tmp/chamadas"
roda "$script" >/dev/null 2>&1 || falha "lista completa"
grep ' install ' "$tmp/chamadas" | grep -q 'libgtest-dev' || falha "a lista completa não tem GoogleTest"

# Another error fails at once, with apt-get's own message.
: >"$tmp/chamadas"
touch "$tmp/quebrado"
if roda "$script" >/dev/null 2>"$tmp/erro"; then falha "um erro do apt-get passou"; fi
grep -q 'Unable to locate package' "$tmp/erro" || falha "a mensagem do apt-get sumiu"
[ "$(wc -l <"$tmp/chamadas")" = 1 ] || falha "tentou de novo um erro que não é a trava"
rm -f "$tmp/quebrado"

# A lock never let go: gives up after KVR_APT_ESPERA seconds, with the message.
touch "$tmp"/ocupado-{1..200}
if KVR_APT_ESPERA=1 roda env KVR_APT_INTERVALO=0.2 "$script" >/dev/null 2>"$tmp/erro"; then falha "esperou para sempre"; fi
grep -q 'Could not get lock' "$tmp/erro" || falha "sem a mensagem da trava ao desistir"
echo "ok"
