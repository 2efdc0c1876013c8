# A clean Debian made by the tests with debootstrap, sourced by scripts/test-debian.sh. The archives are
# the machine's own apt sources, read when the test runs: no mirror is named in the repository.

# The Debian suite of this machine (bookworm on Debian 12).
suite_da_maquina() {
  . /etc/os-release
  echo "$VERSION_CODENAME"
}

# The machine's apt sources of that suite and its updates and security suites, one-line form
# ("deb URI SUITE COMPONENTS"), from /etc/apt/sources.list and the deb822 files beside it.
fontes_da_maquina() {
  local suite=$1 f
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+\('"$suite"'[^[:space:]]*\)[[:space:]]\+\(.*\)$/deb \2 \3 \4/p' \
      /etc/apt/sources.list
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '
      function fim() {
        if (tipos ~ /(^| )deb( |$)/ && ativo != "no")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
            if (s[j] == suite || index(s[j], suite "-") == 1) print "deb " u[i] " " s[j] " " comp
        tipos = ""; ativo = ""; nu = 0; ns = 0; comp = ""
      }
      /^[[:space:]]*$/ { fim(); next }
      /^Types:/ { tipos = substr($0, 7) }
      /^Enabled:/ { ativo = $2 }
      /^URIs:/ { nu = split(substr($0, 6), u, " ") }
      /^Suites:/ { ns = split(substr($0, 8), s, " ") }
      /^Components:/ { comp = substr($0, 12); sub(/^[[:space:]]+/, "", comp) }
      END { fim() }' "$f"
  done
}

# cria_debian <folder>: a minimal Debian of this machine's suite (debootstrap --variant=minbase) whose apt
# uses the machine's sources. The freshly made system is kept as a tar file in <cache> and unpacked from
# there while it is less than a week old: debootstrap takes minutes, unpacking seconds.
cria_debian() {
  local raiz=$1 cache=$2 suite fontes espelho base novo
  suite=$(suite_da_maquina)
  base=$cache/debian-$suite-minbase.tar
  rm -rf "$raiz"
  mkdir -p "$raiz" "$cache"
  if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
    fontes=$(fontes_da_maquina "$suite")
    espelho=$(awk -v s="$suite" '$3 == s { print $2; exit }' <<<"$fontes")
    [ -n "$espelho" ] || { echo "nenhuma fonte apt de $suite nesta máquina" >&2; return 1; }
    novo=$raiz.novo
    rm -rf "$novo"
    mkdir -p "$novo"
    echo "debootstrap $suite (minbase)" >&2
    debootstrap --variant=minbase "$suite" "$novo" "$espelho" >"$raiz.debootstrap.log" 2>&1 ||
      { tail -n 20 "$raiz.debootstrap.log" >&2; return 1; }
    printf '%s\n' "$fontes" >"$novo/etc/apt/sources.list"
    rm -rf "$novo/var/cache/apt/archives/"*.deb "$novo/var/lib/apt/lists/"*
    tar -C "$novo" -cf "$base.parcial" . && mv -f "$base.parcial" "$base"
    rm -rf "$novo"
  fi
  tar -C "$raiz" -xf "$base"
  cp /etc/resolv.conf "$raiz/etc/resolv.conf"
}

# no_debian <folder>: runs the command as root inside that Debian, in a mount namespace of its own: its
# /proc and a /dev that holds no serial device vanish with it; nothing is mounted on the machine's tree.
no_debian() {
  local raiz=$1
  shift
  unshare --mount --propagation private -- bash -c '
    set -e
    source "$1"
    raiz=$2
    shift 2
    mount -t proc proc "$raiz/proc"
    dev_sem_seriais "$raiz/dev"
    exec chroot "$raiz" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive "$@"' _ "$(dirname "${BASH_SOURCE[0]}")/../support/dev_sem_seriais.sh" "$raiz" "$@"
}
