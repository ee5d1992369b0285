#!/usr/bin/env bash
# A test that runs out of time leaves nothing behind. ctest kills it at its
# time limit with SIGKILL, so no trap of the wrapper runs; the bus, a
# stand-in, a process that left the run's session (as a daemon does) and the
# run's folders must go all the same.
#   killed_run_test.sh WRAPPER LOGIND_STANDIN
set -euo pipefail
wrapper=$1 logind=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
# Notes what it started and waits for the time limit.
set -euo pipefail
"$1" & logind=$!
setsid sleep 1000 & daemon=$!
: >"/dev/shm/$MORVSVC_SHM_NAME"
echo "$ORVEL_TEST_TMP $MORVSVC_SHM_NAME $$ $logind $daemon" >"$2"
sleep 1000
RUN
chmod +x "$work/run.sh"
cat >"$work/CTestTestfile.cmake" <<CTEST
add_test(runs_out_of_time "$wrapper" "--" "$work/run.sh" "$logind" "$work/started")
set_tests_properties(runs_out_of_time PROPERTIES TIMEOUT 8)
CTEST
(cd "$work" && ctest --output-on-failure >"$work/ctest.out" 2>&1) || true
grep -q "runs_out_of_time .*Timeout" "$work/ctest.out" || fail "the run was not killed at its time limit: $(cat "$work/ctest.out")"
[ -s "$work/started" ] || fail "the run did not start within its time limit: $(cat "$work/ctest.out")"
read -r tmp shm_name pids <"$work/started"
case $tmp in /tmp/orvb.?*) ;; *) fail "unexpected run folder '$tmp'" ;; esac

# What of the run still lives (zombies, which only their parent can reap, do
# not count): the processes it noted, its bus, anything that carries its
# folder in its environment.
left() {
  local pid
  for pid in $pids $(pgrep -f "$tmp/bus.conf") \
             $(grep -lsxzF "ORVEL_TEST_TMP=$tmp" /proc/[0-9]*/environ | cut -d/ -f3); do
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] || [ ! -e "/proc/$pid" ] || echo "$pid"
  done | sort -u
}
# The wrapper's watcher ends the run as soon as it sees the wrapper gone.
for _ in $(seq 200); do
  [ -z "$(left)" ] && [ ! -e "$tmp" ] && [ ! -e "/dev/shm/$shm_name" ] && break
  sleep 0.1
done
still=$(left)
problems=
if [ -n "$still" ]; then
  problems+="processes of the killed run are left: $(ps -o pid,args -p "$(echo $still | tr ' ' ,)" || true)"$'\n'
  kill -KILL $still 2>/dev/null || true
fi
[ ! -e "$tmp" ] || problems+="the run's folder $tmp is left"$'\n'
[ ! -e "/dev/shm/$shm_name" ] || problems+="/dev/shm/$shm_name is left"$'\n'
rm -rf "$tmp" "/dev/shm/$shm_name"
[ -z "$problems" ] || fail "$problems"
echo "the run in $tmp ended whole"
