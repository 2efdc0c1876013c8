# The README's run command on a clean Debian that never ran the tests, sourced by scripts/test-debian.sh
# ($raiz the clean system): the sources as committed (git archive HEAD) in /root/kvr-desktop, and
# `./scripts/run.sh` run there as root, timed from nothing until its first window is up (offscreen: the
# program ends once its window is shown). GoogleTest must stay uninstalled.
fonte=/root/kvr-desktop
mkdir -p "$raiz$fonte" "$raiz/root/.config"
git -C "$root" archive HEAD | tar -x -C "$raiz$fonte"
# A port that opens (the pseudo-terminal `script` gives the program as its terminal).
printf '[General]\nPorta%%20Serial=0\nDispositivo%%20Serial=/dev/tty\n' >"$raiz/root/.config/Lorvane.conf"

# roda_run_sh <log>: run.sh as the README says, each line of its output stamped with the seconds since
# the start.
roda_run_sh() {
  local inicio=$SECONDS linha
  rm -f "$raiz/tmp/relatorio.txt"
  no_debian "$raiz" bash -c "cd $fonte && QT_QPA_PLATFORM=offscreen KVR_RELATORIO_INICIO=/tmp/relatorio.txt \
    script -qec ./scripts/run.sh /dev/null </dev/null" 2>&1 |
    while IFS= read -r linha; do printf '%d %s\n' $((SECONDS - inicio)) "$linha"; done >"$1"
  [ "${PIPESTATUS[0]}" -eq 0 ] && grep -qx "titulo=KVR Desktop .*" "$raiz/tmp/relatorio.txt"
  local status=$?
  tempo_run_sh=$((SECONDS - inicio))
  return $status
}
sem_gtest() { ! no_debian "$raiz" dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q 'ok installed'; }

confere "./scripts/run.sh instala o que falta, constrói e abre a janela" roda_run_sh "$trabalho/run-1.log"
primeira=$tempo_run_sh
pacotes=$(awk '/\[1\/[0-9]+\]/ { print $1; exit }' "$trabalho/run-1.log")
passos=$(grep -o '\[[0-9]*/[0-9]*\]' "$trabalho/run-1.log" | tail -n 1)
[ "$falhou" -eq 0 ] || tail -n 30 "$trabalho/run-1.log" | sed 's/^/    /'
confere "sem GoogleTest" sem_gtest
confere "./scripts/run.sh de novo, já construído, abre a janela" roda_run_sh "$trabalho/run-2.log"
echo "  run.sh num Debian limpo: a primeira janela em $primeira s (os pacotes em ${pacotes:-?} s, depois" \
  "${passos:-?} passos de compilação); de novo, já construído, em $tempo_run_sh s"
