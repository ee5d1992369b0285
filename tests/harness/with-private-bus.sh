#!/usr/bin/env bash
# Runs one command on a private dbus-daemon that acts as the system bus, with
# every setting that could reach a real install pointed into a temporary folder.
# Each test gets its own bus, so tests that start the service never collide
# over the well-known name and can run in parallel.
#
#   with-private-bus.sh [--umockdev FILE]... [--umockdev-events NODE=EVEMU]... -- COMMAND [ARGS...]
#
# Nothing of a run outlives it: the command runs in a session of its own,
# and at the end the session's processes, any that left it (they still carry
# the run's folder in their environment), the bus and the folders go. When
# the wrapper itself is killed, as ctest kills a test that runs out of time
# (SIGKILL: no trap runs), a watcher outside the run does the same.
set -euo pipefail

# end_run FOLDER SHM_NAME: what the run left, ended and removed.
end_run() {
  local tmp=$1 shm_name=$2 session pid
  # Only the wrapper's own folders: never an empty or other path.
  case $tmp in /tmp/orvb.?*) ;; *) return 0 ;; esac
  session=$(cat "$tmp/session" 2>/dev/null) || session=
  [ -z "$session" ] || kill -KILL -- "-$session" 2>/dev/null || true
  for pid in $(grep -lsxzF "ORVEL_TEST_TMP=$tmp" /proc/[0-9]*/environ | cut -d/ -f3); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  [ -z "$shm_name" ] || rm -rf "/dev/shm/$shm_name"
  rm -rf "$tmp"
}

if [ "${1:-}" = --end-run-when-closed ]; then
  # The watcher: its input ends when the wrapper has gone, however it went.
  cat >/dev/null || true
  [ ! -d "$2" ] || end_run "$2" "$3"
  exit 0
fi

# The tests act as other users (nobody) and hand files to them, which only
# root may: a run by anyone else stops here, before anything is made, with
# one line that says so. ctest runs `--require-root` alone before the first
# test, so that such a run ends at once.
if [ "$(id -u)" -ne 0 ]; then
  echo "the tests need root: run ctest as root, for example with sudo ctest; they act as other users, which only root may" >&2
  exit 1
fi
[ "${1:-}" != --require-root ] || exit 0

umockdev_beds=()
umockdev_events=()
while [ $# -gt 0 ]; do
  case $1 in
    --umockdev) umockdev_beds+=(-d "$2"); shift 2 ;;
    --umockdev-events) umockdev_events+=(-e "$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--umockdev FILE]... [--umockdev-events NODE=EVEMU]... -- COMMAND..." >&2; exit 2; }

# sun_path holds 108 bytes: keep the socket in a short folder under /tmp.
tmp=$(mktemp -d /tmp/orvb.XXXXXX)
# The test's own segment name (below). The segment lives in the test's
# runtime folder, so one that a killed service left goes with the test; what
# a test plants where any user can (/dev/shm) under this name goes too.
shm_name="morvsvc_test_$$_${RANDOM}"
# Only this shell holds the writing end of the watcher's input (descriptor
# 9): what it starts gets `9>&-`. The watcher leaves the run's process tree,
# whose processes ctest ends, and the run's environment, by which an outer
# run's end would find it.
exec 9> >(exec env -u ORVEL_TEST_TMP setsid -f "$(readlink -f "$0")" --end-run-when-closed "$tmp" "$shm_name" \
            >/dev/null 2>&1)
trap 'unset ORVEL_TEST_TMP; end_run "$tmp" "$shm_name"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

cat > "$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$tmp/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus"/>
  </policy>
</busconfig>
CONF

export ORVEL_TEST_TMP="$tmp"
# Not forked off: the bus stays a child of this shell, so ctest's ending of
# a test reaches it. It prints its address once it listens.
mkfifo "$tmp/address"
dbus-daemon --config-file="$tmp/bus.conf" --nofork --nosyslog --print-address=3 3>"$tmp/address" 9>&- \
  2>"$tmp/bus.log" &
echo "$!" >"$tmp/pid"
disown
read -r _ <"$tmp/address" || { echo "$0: dbus-daemon did not start:" >&2; cat "$tmp/bus.log" >&2; exit 1; }
# The bus socket and folder must be usable by tests that drop to nobody.
chmod 0755 "$tmp"

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/bus"
export DBUS_SESSION_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS"
mkdir -p "$tmp/etc/morvsvc" "$tmp/etc/lightdm" "$tmp/run" "$tmp/install"
chmod 0700 "$tmp/run"
export MORVSVC_CONFIG_DIR="$tmp/etc/morvsvc"
# LightDM's configuration folder of the run's own, as an installed LightDM
# leaves it (without its drop-in folder): the service writes the workplaces'
# automatic login there.
export MORVSVC_LIGHTDM_DIR="$tmp/etc/lightdm/lightdm.conf.d"
# The run's folder is the machine the control program looks up its display
# manager on: Debian's file names LightDM, as on the machines it is made for.
# A test that wants another writes its own folder and points here.
mkdir -p "$tmp/etc/X11"
echo /usr/sbin/lightdm >"$tmp/etc/X11/default-display-manager"
export ORVEL_SYSTEM_ROOT="$tmp"
# udev's rules folder of the run's own, where a logind keeps its seat rules:
# none, as on a machine whose seats were never changed.
mkdir -p "$tmp/etc/udev/rules.d"
export MORVSVC_SEAT_RULES_DIR="$tmp/etc/udev/rules.d"
# The control program derives its data root from its install root ("/opt/..."
# becomes "/etc/..."); a temporary install root is its own data root, so the
# service must serve that same folder.
export MORVSVC_DATA_ROOT="$tmp/install"
export MORVSVC_SHM_NAME="$shm_name"
# Beside XDG_RUNTIME_DIR, which must be 0700: users reach the segment in it.
export MORVSVC_RUNTIME_DIR="$tmp/morvsvc"
export MORVSVC_LOG_STDERR=1
export ORVEL_INSTALL_ROOT="$MORVSVC_DATA_ROOT"
# ALSA's status files of the machine running the tests would tell of its own
# cards: a test without sound fixtures of its own sees a system that has none.
export ORVEL_ASOUND_ROOT="$tmp/asound"
export XDG_RUNTIME_DIR="$tmp/run"
# Temporary files (Qt's temporary folder, mktemp) go with the test as well:
# the control program clears its stale folders there at start, and must not
# reach those of anything else running on the machine.
mkdir -p "$tmp/tmp"
chmod 1777 "$tmp/tmp"
export TMPDIR="$tmp/tmp"
# So does what programs keep for their user (a file dialog's recent folders,
# caches, state): a home of the test's own, open to every user like the
# temporary folder, since some tests run programs as another user.
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
       XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
install -d -m 1777 "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Widgets alone: on an X server Qt need not load the machine's OpenGL driver,
# which LeakSanitizer blames for what it keeps once it is unloaded.
export QT_XCB_GL_INTEGRATION="${QT_XCB_GL_INTEGRATION:-none}"
export ORVEL_PRIVATE_BUS=1
# The control program's site client reaches only a closed port on this
# machine unless a test starts its own web service (tests/harness/site_service.py).
export SITE_TAVO_URL="${SITE_TAVO_URL:-http://127.0.0.1:1/guirq}"
export SITE_TAVO_URL_ONLY=1
# ASan's link-order check trips over umockdev's preload library.
export ASAN_OPTIONS="${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1}"

# Programs a test runs as another user read the sanitizers' suppression
# files too: they get copies in the run's folder, which any user can read
# wherever the checkout lies.
for options in ASAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS UBSAN_OPTIONS; do
  value=${!options:-}
  [[ $value =~ (^|:)suppressions=([^:]+) ]] || continue
  original=${BASH_REMATCH[2]}
  copy=$tmp/${options%_OPTIONS}.supp
  install -m 0644 "$original" "$copy"
  export "$options=${value/"suppressions=$original"/"suppressions=$copy"}"
done

if [ ${#umockdev_beds[@]} -gt 0 ]; then
  set -- umockdev-run "${umockdev_beds[@]}" "${umockdev_events[@]}" -- "$@"
fi
# Given the wrapper's input: a command in the background would get /dev/null.
setsid "$@" <&0 9>&- &
command_pid=$!
echo "$command_pid" >"$tmp/session"
status=0
wait "$command_pid" || status=$?
exit "$status"
