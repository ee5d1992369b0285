#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: a private bus acting as
# the system bus, the project's logind and polkit stand-ins, and morvsvc
# answering real client calls. Everything it starts, it stops.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ "${1:-}" != --inside ]; then
  orvel_install_deps
  build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build}
  orvel_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  exec "$ORVEL_TOP/tests/harness/with-private-bus.sh" -- "$0" --inside "$build"
fi

# From here on: inside the private bus set up by the wrapper.
build=$2
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT

step() { printf '\n== %s\n' "$*"; }
wait_for_name() {
  local i
  for i in $(seq 100); do
    busctl --system status "$1" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "$1 did not appear on the bus" >&2
  return 1
}

export LOGIND_STANDIN_RECORD=$ORVEL_TEST_TMP/logind-calls.txt
step "Starting the logind and polkit stand-ins on a private system bus"
"$build/tests/harness/logind_standin" & pids+=($!)
"$build/tests/harness/polkit_standin" --allow & pids+=($!)
wait_for_name org.freedesktop.login1
wait_for_name org.freedesktop.PolicyKit1

step "Starting morvsvc (its log lines follow)"
"$build/service/morvsvc" 2>"$ORVEL_TEST_TMP/morvsvc.log" & svc=$!
pids+=($svc)
wait_for_name com.tavolab.morvsvc
sed 's/^/  /' "$ORVEL_TEST_TMP/morvsvc.log"

step "busctl introspect com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc"
busctl --system introspect com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc

svc_call() { busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc "$@"; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

step "root saves a configuration; read back, the password is masked"
svc_call save_config s '{"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":"s3cret"}],"ServiceEnabled":1}'
svc_call read_config
ls -l "$MORVSVC_CONFIG_DIR" | sed 's/^/  /'

step "A user who is neither root nor an administrator: polkit decides"
busctl --system call org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority com.tavolab.test.Standin SetAllow b false
as_nobody dbus-send --system --print-reply --dest=com.tavolab.morvsvc /com/tavolab/morvsvc \
  com.tavolab.MorvSvc.create_dir string:"$MORVSVC_DATA_ROOT/orvelmultiseat" boolean:false 2>&1 | sed 's/^/  /' || true
busctl --system call org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority com.tavolab.test.Standin SetAllow b true
as_nobody busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc \
  create_dir sb "$MORVSVC_DATA_ROOT/orvelmultiseat" false
echo "  allowed: $(stat -c '%A %G %n' "$MORVSVC_DATA_ROOT/orvelmultiseat")"
as_nobody busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc \
  write_file sbay /etc/passwd false 1 65 || true

step "What logind was asked so far"
sed 's/^/  /' "$LOGIND_STANDIN_RECORD"

step "logind announces a shutdown: morvsvc releases its lock and ends"
busctl --system call org.freedesktop.login1 /org/freedesktop/login1 com.tavolab.test.Standin \
  EmitPrepareForShutdown b true
status=0
wait "$svc" || status=$?
echo "  morvsvc exit status: $status"
tail -n +"$(grep -n 'Got reboot notification' "$ORVEL_TEST_TMP/morvsvc.log" | head -1 | cut -d: -f1)" \
  "$ORVEL_TEST_TMP/morvsvc.log" | sed 's/^/  /'
sed 's/^/  /' "$LOGIND_STANDIN_RECORD" | tail -1
"$ORVEL_TOP/scripts/demo-orvelctl.sh" "$build"
