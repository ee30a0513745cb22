#!/usr/bin/env bash
# Gives the test prefix a small drive Q: that can be filled up: a 2 MiB tmpfs linked as a drive letter.
#   diskfull.sh mount PREFIX MOUNTPOINT | diskfull.sh unmount PREFIX MOUNTPOINT
set -euo pipefail
action=$1 prefix=$2 mountpoint=$3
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
  *) echo "usage: $0 mount|unmount PREFIX MOUNTPOINT" >&2; exit 2 ;;
esac
