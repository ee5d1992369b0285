#!/usr/bin/env bash
# The installed D-Bus policy on a bus configured like a real system bus:
# only root may own the service's name, and others may not call the service
# at all. Signals pass any such policy, so a PrepareForShutdown that nobody
# sends straight to the service's connections must be dropped by the service
# itself.
#   bus_policy_test.sh BUS_TEMPLATE POLICY_FILE MORVSVC LOGIND_STANDIN
set -euo pipefail
template=$1 policy=$2 morvsvc=$3 logind=$4

dir=$ORVEL_TEST_TMP/policy-bus
mkdir -p "$dir" && chmod 0755 "$dir"
sed -e "s|@SOCKET@|$dir/bus|" -e "s|@INCLUDES@|<include>$policy</include>|" "$template" > "$dir/bus.conf"
dbus-daemon --config-file="$dir/bus.conf" --fork --nosyslog --print-pid=3 3>"$dir/pid"
pids=($(cat "$dir/pid"))
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/bus

as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
call() { dbus-send --system --print-reply "$@" 2>&1 || true; }
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(as_nobody dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.RequestName string:com.tavolab.morvsvc uint32:0 2>&1 || true)
grep -q AccessDenied <<<"$out" || fail "nobody could own the name: $out"

"$logind" & pids+=($!)
for _ in $(seq 100); do
  call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 \
    | grep -q "boolean true" && break
  sleep 0.05
done
"$morvsvc" 2>"$dir/morvsvc.log" & pids+=($!)
for _ in $(seq 100); do
  grep -q "Enterind event loop" "$dir/morvsvc.log" && break
  sleep 0.05
done
grep -q "Enterind event loop" "$dir/morvsvc.log" || fail "root could not start the service: $(cat "$dir/morvsvc.log")"

for call in com.tavolab.MorvSvc.read_config org.freedesktop.DBus.Introspectable.Introspect; do
  out=$(as_nobody dbus-send --system --print-reply --dest=com.tavolab.morvsvc /com/tavolab/morvsvc $call 2>&1 || true)
  grep -q "AccessDenied: Rejected send message" <<<"$out" || fail "nobody reached the service ($call): $out"
done

svc_pid=${pids[-1]}
for name in $(call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListNames \
                | grep -o '":[0-9.]*"' | tr -d '"'); do
  owner=$(call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
            string:"$name" | awk '/uint32/ {print $2}')
  [ "$owner" = "$svc_pid" ] || continue
  as_nobody dbus-send --system --type=signal --dest="$name" /org/freedesktop/login1 \
    org.freedesktop.login1.Manager.PrepareForShutdown boolean:true
done
for _ in $(seq 100); do
  grep -q "which is not org.freedesktop.login1: ignored" "$dir/morvsvc.log" && break
  sleep 0.05
done
grep -q "which is not org.freedesktop.login1: ignored" "$dir/morvsvc.log" && kill -0 "$svc_pid" 2>/dev/null \
  || fail "a forged PrepareForShutdown was not dropped: $(cat "$dir/morvsvc.log")"
echo "policy holds"
