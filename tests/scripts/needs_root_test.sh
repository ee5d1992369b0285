#!/usr/bin/env bash
# A test run by anyone but root ends before its first test, with one line
# that says it needs root; so does a test started through the wrapper alone.
#   needs_root_test.sh BUILD_DIR WRAPPER
set -euo pipefail
build=$1 wrapper=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@" 2>&1; }

line="the tests need root: run ctest as root, for example with sudo ctest; they act as other users, which only root may"
status=0
out=$(cd "$ORVEL_TEST_TMP" && as_nobody ctest --test-dir "$build" -R '^harness_accepts_private_bus$') || status=$?
[ "$status" -ne 0 ] || fail "ctest by nobody succeeded: $out"
grep -qxF "$line" <<<"$out" || fail "ctest by nobody did not say it needs root: $out"
! grep -q "Start\|Test *#" <<<"$out" || fail "ctest by nobody started a test: $out"

status=0
out=$(as_nobody "$wrapper" -- true) || status=$?
[ "$status" -ne 0 ] && [ "$out" = "$line" ] || fail "the wrapper run by nobody: status $status: $out"
echo "a test run by anyone but root stops at once and says it needs root"
