# What the shell tests share (the Windows build under wine, the Debian package on a clean Debian):
# checks that are counted and printed, and waiting for a condition.

passou=0 falhou=0

# confere "<what>" <command...>: one check, counted and printed.
confere() {
  local descricao=$1
  shift
  if "$@"; then
    passou=$((passou + 1))
    echo "  ok: $descricao"
  else
    falhou=$((falhou + 1))
    echo "  FALHOU: $descricao"
  fi
}

# espera <seconds> <command...>: runs the command until it succeeds, for at most that long.
espera() {
  local fim=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$fim" ] || return 1
    sleep 0.2
  done
}
