#!/usr/bin/env bash
# The wrapper removes the test's shared-memory segment when the test ends,
# also when the service that made it was killed and could not.
#   segment_cleanup_test.sh WRAPPER MORVSVC LOGIND_STANDIN
set -euo pipefail
wrapper=$1 morvsvc=$2 logind=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$wrapper" -- bash -c '
  source "$3"
  "$1" & logind=$!
  # Started before logind'"'"'s name is on the bus, the service gives up.
  wait_for_name org.freedesktop.login1
  "$2" 2>"$ORVEL_TEST_TMP/morvsvc.log" & service=$!
  for i in $(seq 600); do [ -e "/dev/shm/$MORVSVC_SHM_NAME" ] && break; sleep 0.05; done
  kill -KILL "$service"; wait "$service" || true
  kill "$logind"; wait "$logind" || true
  if [ ! -e "/dev/shm/$MORVSVC_SHM_NAME" ]; then
    echo "the service made no segment:" >&2
    cat "$ORVEL_TEST_TMP/morvsvc.log" >&2
    exit 1
  fi
  echo "$MORVSVC_SHM_NAME"' _ "$logind" "$morvsvc" "$(dirname "$0")/../../scripts/common.sh" >"$out"
name=$(cat "$out")
[ -n "$name" ] || { echo "FAIL: no segment name" >&2; exit 1; }
[ ! -e "/dev/shm/$name" ] || { echo "FAIL: /dev/shm/$name left behind" >&2; rm -f "/dev/shm/$name"; exit 1; }
echo "segment $name removed"
