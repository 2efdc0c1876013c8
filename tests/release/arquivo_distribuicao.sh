#!/usr/bin/env bash
# Builds the release archive from the already built program, unpacks it where a user would
# (a folder name with a space and an accent), starts the unpacked program headless with a
# home of its own, and checks that it reads its dictionaries from the unpacked Dic and
# leaves nothing behind outside its own folder.
# Arguments: build folder, version text, 1 when the simulator must be in the archive.
set -euo pipefail
build=$1 versao=$2 com_simulador=$3
pasta=KVR-Desktop-$versao

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvr-release.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

# The archive, made in a folder of its own so the build folder's package output is not touched.
timeout 30 cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$tmp/pacote" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log" >&2; falha "cpack não gerou o arquivo"; }
shopt -s nullglob
arquivos=("$tmp/pacote/$pasta"-*.tar.gz)
shopt -u nullglob
[ ${#arquivos[@]} -eq 1 ] || falha "esperado um arquivo $pasta-*.tar.gz, achados: ${arquivos[*]:-nenhum}"
arquivo=${arquivos[0]}

# One top folder holding everything.
tar -tzf "$arquivo" >"$tmp/conteudo.txt"
fora_da_pasta=$(grep -v "^$pasta/" "$tmp/conteudo.txt" || true)
[ -z "$fora_da_pasta" ] || falha "entradas fora de $pasta/: $fora_da_pasta"
esperados=(kvr-desktop Dic/ LEIA-ME.txt LICENSE kvr-desktop.desktop kvr-desktop.svg install-desktop-entry.sh)
[ "$com_simulador" = 1 ] && esperados+=(kvr-handheld-sim)
for e in "${esperados[@]}"; do
  grep -qxF "$pasta/$e" "$tmp/conteudo.txt" || falha "falta $pasta/$e no arquivo"
done
if grep "^$pasta/Dic/." "$tmp/conteudo.txt"; then falha "Dic deve vir vazio"; fi
# The user's guide, not the developers' README.
if grep -qxF "$pasta/README.md" "$tmp/conteudo.txt"; then falha "o README de desenvolvimento está no arquivo"; fi

# Everything the program could touch outside its folder lives under $fora.
fora=$tmp/fora
casa=$fora/casa
mkdir -p "$casa/.config" "$casa/.cache" "$casa/.local/share" "$fora/runtime" "$fora/tmp" "$casa/Área de Trabalho"
chmod 700 "$fora/runtime"
tar -xzf "$arquivo" -C "$casa/Área de Trabalho"
instalada="$casa/Área de Trabalho/$pasta"

for programa in kvr-desktop kvr-handheld-sim; do
  [ -e "$instalada/$programa" ] || continue
  [ -x "$instalada/$programa" ] || falha "$programa não é executável"
  if readelf -d "$instalada/$programa" | grep -E 'RPATH|RUNPATH'; then falha "$programa traz RPATH"; fi
done

printf 'PM,POSTE,90,\r\nLC,CERCA,0,\r\n' >"$instalada/Dic/TESTE.TXT"
# The settings it reads: a serial device that opens (the pseudo-terminal that `script` gives the
# program as its terminal), so start-up runs through without a port error box.
printf '[General]\nPorta%%20Serial=0\nDispositivo%%20Serial=/dev/tty\n' >"$casa/.config/Lorvane.conf"

# Its settings file is its own to write (the window's place and dictionary at close); checked below.
retrato() {
  (cd "$fora" && find . -path "./casa/Área de Trabalho/$pasta" -prune -o -path ./casa/.config -prune \
    -o -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort)
}
retrato >"$tmp/antes.txt"

relatorio=$tmp/relatorio.txt
status=0
timeout 20 env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$casa" \
  XDG_CONFIG_HOME="$casa/.config" XDG_CACHE_HOME="$casa/.cache" XDG_DATA_HOME="$casa/.local/share" \
  XDG_RUNTIME_DIR="$fora/runtime" TMPDIR="$fora/tmp" QT_QPA_PLATFORM=offscreen KVR_RELATORIO_INICIO="$relatorio" \
  script -qec "exec $(printf '%q' "$instalada/kvr-desktop")" /dev/null </dev/null >"$tmp/programa.log" 2>&1 || status=$?
[ "$status" -ne 124 ] || { cat "$tmp/programa.log" >&2; falha "kvr-desktop não terminou em 20 s"; }
[ "$status" -eq 0 ] || { cat "$tmp/programa.log" >&2; falha "kvr-desktop terminou com código $status"; }

retrato >"$tmp/depois.txt"
diff "$tmp/antes.txt" "$tmp/depois.txt" >&2 || falha "kvr-desktop mudou algo fora da sua pasta (acima)"
[ "$(ls -A "$casa/.config")" = Lorvane.conf ] || { ls -lA "$casa/.config" >&2; falha "kvr-desktop deixou outro arquivo em .config"; }
grep -qxF 'Dispositivo%20Serial=/dev/tty' "$casa/.config/Lorvane.conf" \
  && grep -qxF 'Dicionario%20Selecionado=TESTE' "$casa/.config/Lorvane.conf" \
  || { cat "$casa/.config/Lorvane.conf" >&2; falha "as configurações não guardam a porta e o dicionário"; }

[ -f "$relatorio" ] || { cat "$tmp/programa.log" >&2; falha "kvr-desktop não escreveu o relatório de início"; }
grep -qxF "titulo=KVR Desktop $versao" "$relatorio" || { cat "$relatorio" >&2; falha "título errado"; }
grep -qxF "dic=TESTE" "$relatorio" || { cat "$relatorio" >&2; falha "o dicionário de Dic não aparece na lista"; }
grep -q '^fei=.*POSTE' "$relatorio" && grep -q '^fei=.*CERCA' "$relatorio" \
  || { cat "$relatorio" >&2; falha "as feições do dicionário não aparecem"; }

# The menu entry points at this unpacked copy.
XDG_DATA_HOME="$fora/menu" timeout 10 "$instalada/install-desktop-entry.sh" >/dev/null
entrada=$fora/menu/applications/kvr-desktop.desktop
grep -qxF "Exec=\"$instalada/kvr-desktop\"" "$entrada" || { cat "$entrada" >&2; falha "Exec do atalho"; }
grep -qxF "Icon=$instalada/kvr-desktop.svg" "$entrada" || { cat "$entrada" >&2; falha "Icon do atalho"; }
echo "ok: $(basename "$arquivo")"
