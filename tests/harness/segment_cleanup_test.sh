#!/usr/bin/env bash
# The wrapper removes the test's segment when the test ends,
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
  segment=$MORVSVC_RUNTIME_DIR/$MORVSVC_SHM_NAME
  for i in $(seq 600); do [ -e "$segment" ] && break; sleep 0.05; done
  kill -KILL "$service"; wait "$service" || true
  kill "$logind"; wait "$logind" || true
  if [ ! -e "$segment" ]; then
    echo "the service made no segment:" >&2
    cat "$ORVEL_TEST_TMP/morvsvc.log" >&2
    exit 1
  fi
  echo "$segment"' _ "$logind" "$morvsvc" "$(dirname "$0")/../../scripts/common.sh" >"$out"
segment=$(cat "$out")
[ -n "$segment" ] || { echo "FAIL: no segment path" >&2; exit 1; }
[ ! -e "$segment" ] || { echo "FAIL: $segment left behind" >&2; rm -f "$segment"; exit 1; }
echo "segment $segment removed"
