#!/usr/bin/env bash
# Gives the test prefix a small drive Q: that can be filled up: a 2 MiB tmpfs linked as a drive letter.
#   diskfull.sh mount|unmount EMULATOR...
# EMULATOR (scripts/wine) names the prefix the tests run in (`--prefix`: the session's); the tmpfs is
# mounted beside that prefix, so that the prefixes' passes running at once each have their own drive.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 mount|unmount EMULATOR..." >&2; exit 2; }
action=$1
shift
prefix=$("$@" --prefix)
[[ -d $prefix/dosdevices ]] || { echo "$0: no Wine prefix at $prefix" >&2; exit 1; }
mountpoint=$(dirname "$prefix")/diskfull
case $action in
  mount)
    mkdir -p "$mountpoint"
    mountpoint -q "$mountpoint" || mount -t tmpfs -o size=2m,mode=0777 tmpfs "$mountpoint"
    rm -rf "${mountpoint:?}"/*
    ln -sfn "$mountpoint" "$prefix/dosdevices/q:"
    ;;
  unmount)
    rm -f "$prefix/dosdevices/q:"
    if mountpoint -q "$mountpoint"; then umount "$mountpoint"; fi
    ;;
  *) echo "usage: $0 mount|unmount EMULATOR..." >&2; exit 2 ;;
esac
