# The upload benchmark under wine, sourced by scripts/test-windows.sh: bench_envio.exe's window sends a
# dictionary of 100 features over COM1 to the Linux kvr-handheld-sim. Prints its ratios; checks nothing
# (speed goals are read, not asserted).
bench=$trabalho/bench
rm -rf "$bench"
mkdir -p "$bench/recebidos"
"$linux/kvr-handheld-sim" --pasta "$bench/recebidos" >"$bench/simulador.log" 2>&1 &
simulador_pid=$!
espera 10 grep -q '^Dispositivo Serial: ' "$bench/simulador.log"
ln -sfn "$(sed -n 's/^Dispositivo Serial: //p' "$bench/simulador.log")" "$com1"
set +e
KVR_TESTE_COM=COM1 KVR_BANCADA_RECEBIDOS="$(caminho_windows "$bench/recebidos")" WINEQT_QPA_PLATFORM=offscreen \
  timeout -k 10 "$limite" "$WINE" "$build/bench/envio/bench_envio.exe" "${KVR_BENCH_RODADAS:-5}" 2>&1 |
  tee "$bench/bench_envio.log" | sed 's/^/  /'
set -e
kill "$simulador_pid" 2>/dev/null || true
wait "$simulador_pid" 2>/dev/null || true
grep -q '^ratio upload/minimum' "$bench/bench_envio.log" || echo "  bench_envio.exe gave no ratio (log $bench/bench_envio.log)"
