#!/bin/sh
# Collects what a support engineer needs to see of this multiseat PC into one
# zip file for the control program's support request: the service's journal,
# the seats and their devices, the PCI and USB devices, the display server
# logs and the workplace configuration with its passwords masked.
#
# orvelctl runs it as root through pkexec, by its path in the program folder,
# and takes the zip file from the folder it leaves: a new folder
# "orvelcore.XXXXXX" in the dump root (mode 0700) holding
# "orvelcore-dump.zip", both handed to the calling user (PKEXEC_UID), who
# removes the folder once the zip is read.
#
# Everything is written inside that folder, which mktemp makes fresh (mode
# 0700) and nobody else can write to, so no name in it can be a link planted
# by someone else. Nothing is copied from elsewhere by following a link.
#
# Cancelling: as root the script is out of reach of the caller's signals.
# When its input is a pipe (orvelctl keeps one open while it waits), the end
# of that input stops the dump, and the folder goes with it.
#
# Settings (pkexec clears the environment, so under pkexec these are always
# their defaults; the tests run the script through a stand-in that keeps it):
#   ORVEL_DUMP_ROOT   where the dump folder is made (default /tmp)
# The workplace configuration comes from the service (its read_config method
# masks the passwords) over the system bus, so the file that holds them is
# never read here.

set -eu
umask 077
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH LC_ALL=C

fail() {
  echo "dump_system_logs: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "must run as root (through pkexec)"
command -v zip >/dev/null 2>&1 || fail "zip is not installed"

root=${ORVEL_DUMP_ROOT:-/tmp}
case $root in
  /*) ;;
  *) fail "the dump root '$root' is not an absolute path" ;;
esac
[ -d "$root" ] || fail "the dump root '$root' is not a folder"

dump=$(mktemp -d "$root/orvelcore.XXXXXX") || fail "cannot make a folder in $root"
collected=$dump/orvelcore-dump
mkdir "$collected"

# The command the dump waits for, stopped with it.
running=
stop() {
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  exit 1
}
trap 'rm -rf "$dump"' EXIT
trap stop HUP INT TERM

watcher=
if [ -p /dev/stdin ]; then
  # A background list reads /dev/null unless given the input on another
  # descriptor.
  exec 3<&0
  (cat <&3 >/dev/null 2>&1; kill -TERM $$ 2>/dev/null) </dev/null >/dev/null 2>&1 &
  watcher=$!
  exec 3<&-
fi

# run COMMAND [ARGS...]: waits for the command in the background, so that a
# request to stop is heard at once rather than when the command ends.
run() {
  "$@" </dev/null &
  running=$!
  status=0
  wait "$running" || status=$?
  running=
  return "$status"
}

# collect FILE COMMAND [ARGS...]: the command's output and errors, after a
# line naming it, go into FILE. A missing tool or a failure is noted in the
# file and does not end the dump; no command may take longer than a minute.
collect() {
  file=$collected/$1
  shift
  {
    echo "\$ $*"
    if command -v "$1" >/dev/null 2>&1; then
      run timeout 60 "$@" 2>&1 || echo "(ended with status $?)"
    else
      echo "(not available: $1)"
    fi
    echo
  } >>"$file"
}

# A regular file of a root-owned system folder, copied only when it is no link.
copy_log() {
  src=$1
  if [ -f "$src" ] && [ ! -L "$src" ]; then
    { echo "== $src"; timeout 60 tail -n 20000 -- "$src" 2>&1 || true; echo; } >>"$collected/display-server.txt"
  fi
}

collect system.txt date -u
collect system.txt uname -a
collect system.txt cat /usr/lib/os-release
collect system.txt uptime
collect system.txt systemctl --no-pager status morvsvc.service systemd-logind.service display-manager.service

collect journal-morvsvc.txt journalctl --no-pager -b -o short-iso -n 20000 -u morvsvc.service
collect journal-logind.txt journalctl --no-pager -b -o short-iso -n 5000 -u systemd-logind.service
collect journal-display-manager.txt journalctl --no-pager -b -o short-iso -n 5000 -u display-manager.service

collect seats.txt loginctl --no-pager list-seats
collect seats.txt loginctl --no-pager list-sessions
# Outputs that are read here rather than kept go through this file: a command
# is waited for only through run.
scratch=$dump/scratch

# Seat names as logind allows them; anything else is not passed on.
run timeout 60 loginctl --no-pager --no-legend list-seats >"$scratch" 2>/dev/null || true
seats=$(awk '$1 ~ /^seat[A-Za-z0-9_-]+$/ { print $1 }' "$scratch") || seats=
for seat in $seats; do
  collect seats.txt loginctl --no-pager --full seat-status "$seat"
done

# The udev records of the devices that logind may assign to seats: those
# tagged "seat" (one paragraph each in the database export).
{
  echo "\$ udevadm info --export-db (devices tagged seat)"
  if command -v udevadm >/dev/null 2>&1; then
    run timeout 60 udevadm info --export-db >"$scratch" 2>&1 || true
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /\nE: (CURRENT_)?TAGS=[^\n]*:seat:/' "$scratch" || echo "(failed)"
  else
    echo "(not available: udevadm)"
  fi
} >>"$collected/udev-seat-devices.txt"
rm -f "$scratch"

collect pci.txt lspci -nnk
collect pci.txt lspci -tv
collect usb.txt lsusb
collect usb.txt lsusb -t

for log in /var/log/Xorg.*.log; do
  copy_log "$log"
done

collect configuration.json busctl --system --json=pretty call com.tavolab.morvsvc /com/tavolab/morvsvc \
  com.tavolab.MorvSvc read_config

cd "$dump"
run zip -q -r -y -X orvelcore-dump.zip orvelcore-dump || fail "zip failed"
rm -rf "$collected"

# The folder and the zip are the caller's, to read and then remove.
[ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
owner=${PKEXEC_UID:-0}
case $owner in
  '' | *[!0-9]*) owner=0 ;;
esac
chmod 0600 "$dump/orvelcore-dump.zip"
chown "$owner" "$dump/orvelcore-dump.zip" "$dump"
trap - EXIT
echo "$dump"
