#!/usr/bin/env bash
# Runs a command inside the Debian 11 root, in a private mount namespace: /proc and /dev
# of this system, and the folders given, are mounted there for this command only and
# vanish with it; nothing is left mounted and the cached root keeps only empty mount points.
#   in-portable-root.sh <root> [--bind <folder> <path in root>]... [--ro-bind <folder> <path>]...
#                       [--env NAME=VALUE]... -- <command> [arguments]
# The command starts with a clean environment (PATH, HOME, LANG and the --env values).
set -euo pipefail

if [ -z "${SEALVANE_IN_PRIVATE_MOUNTS:-}" ]; then
  exec unshare --mount --propagation private -- env SEALVANE_IN_PRIVATE_MOUNTS=1 "$0" "$@"
fi

root=$1; shift
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)

bind() {  # <folder or file> <path in root> <ro|rw>
  local source=$1 target=$root$2
  if [ -d "$source" ]; then mkdir -p "$target"; else mkdir -p "$(dirname "$target")"; touch "$target"; fi
  mount --bind "$source" "$target"
  [ "$3" = rw ] || mount -o remount,bind,ro "$target"
}

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
while [ $# -gt 0 ]; do
  case $1 in
    --bind) bind "$2" "$3" rw; shift 3 ;;
    --ro-bind) bind "$2" "$3" ro; shift 3 ;;
    --env) environment+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "in-portable-root.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "in-portable-root.sh: no command" >&2; exit 2; }
exec chroot "$root" /usr/bin/env -i "${environment[@]}" "$@"
