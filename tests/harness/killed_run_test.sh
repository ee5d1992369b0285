#!/usr/bin/env bash
# A test that runs out of time leaves nothing behind. ctest kills it at its
# time limit with SIGKILL, so no trap of the wrapper runs; the bus, a
# stand-in, a process that left the run's session (as a daemon does) and the
# run's folders must go all the same.
#
# The run's time limit starts only once the run has started: the wrapper's
# own start-up may take many seconds on a loaded machine, and a clock that
# raced it would test the machine's load, not the wrapper. So the run has no
# time limit of its own; once it notes that it started, this test SIGKILLs
# the wrapper, as ctest does at a time limit. Killed alone, the wrapper
# leaves the whole run to its watcher, more than ctest's kill leaves.
#   killed_run_test.sh WRAPPER LOGIND_STANDIN
set -euo pipefail
wrapper=$1 logind=$2
work=$(mktemp -d)
ctest_pid=
cleanup() {
  [ -z "$ctest_pid" ] || { kill -KILL "$ctest_pid" 2>/dev/null || true; wait "$ctest_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
# Notes what it started, all at once, and waits to be killed.
set -euo pipefail
"$1" & logind=$!
setsid sleep 1000 & daemon=$!
: >"/dev/shm/$MORVSVC_SHM_NAME"
echo "$ORVEL_TEST_TMP $MORVSVC_SHM_NAME $$ $logind $daemon" >"$2.new"
mv "$2.new" "$2"
sleep 1000
RUN
chmod +x "$work/run.sh"
cat >"$work/CTestTestfile.cmake" <<CTEST
add_test(runs_out_of_time "$wrapper" "--" "$work/run.sh" "$logind" "$work/started")
CTEST
(cd "$work" && exec ctest --output-on-failure >"$work/ctest.out" 2>&1) &
ctest_pid=$!

# However long the start takes: the run notes that it started, or it ends.
until [ -e "$work/started" ]; do
  kill -0 "$ctest_pid" 2>/dev/null || fail "the run ended before it started: $(cat "$work/ctest.out")"
  sleep 0.1
done
read -r tmp shm_name pids <"$work/started"
case $tmp in /tmp/orvb.?*) ;; *) fail "unexpected run folder '$tmp'" ;; esac
wrapper_pid=$(pgrep -P "$ctest_pid") || fail "ctest runs no wrapper"
# The watcher holds the reading end of the pipe whose writing end is the
# wrapper's descriptor 9; once nothing else holds that pipe, the watcher
# has done all it will do.
pipe=$(readlink "/proc/$wrapper_pid/fd/9" 2>/dev/null) || pipe=
kill -KILL "$wrapper_pid"
watcher_busy() {
  [[ $pipe =~ ^pipe:\[([0-9]+)\]$ ]] &&
    [ -n "$(find /proc/[0-9]*/fd -maxdepth 1 -lname "pipe:\[${BASH_REMATCH[1]}\]" 2>/dev/null || true)" ]
}
while watcher_busy; do sleep 0.1; done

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
# The watcher's work is done; what it killed may still be on its way out.
for _ in $(seq 20); do
  [ -z "$(left)" ] && break
  sleep 0.5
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
wait "$ctest_pid" || true
ctest_pid=
grep -q "runs_out_of_time .*Passed" "$work/ctest.out" && problems+="ctest saw the killed run pass: $(cat "$work/ctest.out")"$'\n'
[ -z "$problems" ] || fail "$problems"
echo "the run in $tmp ended whole"
