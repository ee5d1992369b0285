#!/bin/bash
# Run by the virtual PC at each boot, from the share the host hands it: it
# says which boot this is, then runs the host's requests in turn.
#   SHARE/hello-N         boot N has begun (guest uptime, boot id)
#   SHARE/req/N-SEQ.sh    a request of the host for boot N, run by bash
#   SHARE/rep/N-SEQ.out   its output, written as it comes
#   SHARE/rep/N-SEQ.rc    its exit status, once it has ended
# A request of an earlier boot is never run again: the host numbers them by
# the boot it saw begin.
share=$(dirname "$(readlink -f "$0")")
# Requests write what the host keeps (journals, logs) below the share.
export ORVEL_SHARE=$share
mkdir -p "$share/req" "$share/rep"
boot=1
while [ -e "$share/hello-$boot" ]; do boot=$((boot + 1)); done
read -r uptime _ </proc/uptime
echo "uptime=$uptime boot_id=$(cat /proc/sys/kernel/random/boot_id)" >"$share/hello-$boot.part"
mv "$share/hello-$boot.part" "$share/hello-$boot"

while true; do
  for request in "$share/req/$boot"-*.sh; do
    [ -e "$request" ] || continue
    name=$(basename "$request" .sh)
    [ -e "$share/rep/$name.rc" ] && continue
    bash "$request" >"$share/rep/$name.out" 2>&1
    echo $? >"$share/rep/$name.rc.part"
    mv "$share/rep/$name.rc.part" "$share/rep/$name.rc"
  done
  # The share has no change notice: it is looked at again a moment later.
  sleep 0.2
done
