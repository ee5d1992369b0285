#!/usr/bin/env bash
# The scripts' apt-get waits while another apt holds the lock of the package
# lists, and goes on once it is free; any other failure it reports at once.
# apt works on folders of this test's own (lists, cache, sources), so the
# machine's apt is neither read nor locked.
#   apt_lock_test.sh COMMON_SH
set -euo pipefail
source "$1"
work=$(mktemp -d)
holder=
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" TERM INT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts"
: >"$work/sources.list"
apt_here=(-o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
  -o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=$work/parts")

# until TIMEOUT_S COMMAND...: true once COMMAND is, false when the time is up.
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Another apt: a process holding the lists' lock as apt takes it (fcntl),
# until its input closes.
mkfifo "$work/release"
python3 -c '
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
sys.stdin.read()
' "$work/lists/lock" "$work/held" <"$work/release" &
holder=$!
exec 3>"$work/release"
until_true 60 test -e "$work/held" || fail "the lock holder did not take the lock"

orvel_apt_get "${apt_here[@]}" -q update >"$work/out" 2>"$work/err" 3>&- &
apt=$!
waiting() { grep -q "Waiting for another apt" "$work/err" || ! kill -0 "$apt" 2>/dev/null; }
until_true 240 waiting || fail "no word of waiting within 4 minutes"
kill -0 "$apt" 2>/dev/null || {
  status=0; wait "$apt" || status=$?
  fail "apt-get ended with status $status while the lock was held: $(cat "$work/err")"
}
grep -q "Could not get lock $work/lists/lock" "$work/err" || fail "the wait does not name the lock: $(cat "$work/err")"

exec 3>&-
wait "$holder"
holder=
status=0
wait "$apt" || status=$?
[ "$status" -eq 0 ] || fail "apt-get update ended with status $status once the lock was free: $(cat "$work/err")"
[ -e "$work/lists/auxfiles" ] || fail "apt-get update did not run on the test's lists"

# Another failure is no reason to wait: apt's own status and words, at once.
echo "deb nonsense" >"$work/sources.list"
status=0
orvel_apt_get "${apt_here[@]}" -q update >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 100 ] || fail "a malformed source gave status $status, not apt's 100"
grep -q "^E: Malformed entry" "$work/err" || fail "apt's error was not passed on: $(cat "$work/err")"
! grep -q "Waiting for another apt" "$work/err" || fail "a malformed source was taken for a held lock"
