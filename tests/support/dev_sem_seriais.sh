# dev_sem_seriais <folder>: puts over <folder> (/dev, or a chroot's dev) a /dev that holds no serial device
# (ttyS*, ttyUSB*, ttyACM*, nothing but the few devices below), so that what runs there, wine among it,
# can never find or open one of the machine's ports. Its pseudo-terminals are an instance of their own,
# shared by everything that runs in the namespace (wine and the test's programs on the other end). Call
# it as root in a mount namespace of its own, from the shell that `unshare --mount --propagation
# private` started: the mounts vanish with it and the machine's /dev is untouched. Anywhere else it
# mounts nothing and fails.
dev_sem_seriais() {
  local destino=$1 novo d
  # unshare starts this shell in the new namespace; the one that called it is still in the old one.
  if [ "$(readlink /proc/$$/ns/mnt)" = "$(readlink "/proc/$PPID/ns/mnt")" ]; then
    echo "dev_sem_seriais: not in a mount namespace of its own; $destino stays as it is" >&2
    return 1
  fi
  [ -d "$destino" ] || { echo "dev_sem_seriais: no folder $destino" >&2; return 1; }
  novo=$(mktemp -d "${TMPDIR:-/tmp}/kvr-dev.XXXXXX") || return 1
  mount -t tmpfs -o mode=755,nosuid tmpfs "$novo" || return 1
  for d in null zero full random urandom tty; do
    touch "$novo/$d" && mount --bind "/dev/$d" "$novo/$d" || return 1
  done
  mkdir "$novo/pts" "$novo/shm" || return 1
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$novo/pts" || return 1
  ln -s pts/ptmx "$novo/ptmx"
  mount --bind /dev/shm "$novo/shm" || return 1
  ln -s /proc/self/fd "$novo/fd"
  ln -s /proc/self/fd/0 "$novo/stdin"
  ln -s /proc/self/fd/1 "$novo/stdout"
  ln -s /proc/self/fd/2 "$novo/stderr"
  mount --move "$novo" "$destino" || return 1
  rmdir "$novo" 2>/dev/null || true
}
