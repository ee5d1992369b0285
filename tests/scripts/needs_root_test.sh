#!/usr/bin/env bash
# A test run by anyone but root ends before its first test, with one line
# that says it needs root; so does a test started through the wrapper alone.
#   needs_root_test.sh BUILD_DIR WRAPPER
set -euo pipefail
build=$1 wrapper=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@" 2>&1; }

# nobody may be unable to enter the checkout (root's own home is 0700): it
# runs ctest on a copy of the build's test lists and the wrapper, in a folder
# of the run's own, with the pre-test step pointed at the copied wrapper.
copy=$ORVEL_TEST_TMP/as-nobody
mkdir -p "$copy/build"
install -m 0755 "$wrapper" "$copy/with-private-bus.sh"
(cd "$build" && find . \( -name CTestTestfile.cmake -o -name CTestCustom.cmake \) -print0) |
  while IFS= read -r -d '' file; do
    mkdir -p "$copy/build/$(dirname "$file")"
    content=$(cat "$build/$file")
    printf '%s\n' "${content//"$wrapper"/"$copy/with-private-bus.sh"}" >"$copy/build/$file"
  done
chmod -R a+rX "$copy"

line="the tests need root: run ctest as root, for example with sudo ctest; they act as other users, which only root may"
status=0
out=$(cd "$ORVEL_TEST_TMP" && as_nobody ctest --test-dir "$copy/build" -R '^harness_accepts_private_bus$') || status=$?
[ "$status" -ne 0 ] || fail "ctest by nobody succeeded: $out"
grep -qxF "$line" <<<"$out" || fail "ctest by nobody did not say it needs root: $out"
! grep -q "Start\|Test *#" <<<"$out" || fail "ctest by nobody started a test: $out"

status=0
out=$(as_nobody "$copy/with-private-bus.sh" -- true) || status=$?
[ "$status" -ne 0 ] && [ "$out" = "$line" ] || fail "the wrapper run by nobody: status $status: $out"
echo "a test run by anyone but root stops at once and says it needs root"
