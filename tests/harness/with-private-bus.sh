#!/usr/bin/env bash
# Runs one command on a private dbus-daemon that acts as the system bus, with
# every setting that could reach a real install pointed into a temporary folder.
# Each test gets its own bus, so tests that start the service never collide
# over the well-known name and can run in parallel.
#
#   with-private-bus.sh [--umockdev FILE] -- COMMAND [ARGS...]
set -euo pipefail

umockdev_file=
while [ $# -gt 0 ]; do
  case $1 in
    --umockdev) umockdev_file=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--umockdev FILE] -- COMMAND..." >&2; exit 2; }

# sun_path holds 108 bytes: keep the socket in a short folder under /tmp.
tmp=$(mktemp -d /tmp/orvb.XXXXXX)
bus_pid=
# The test's own segment name (below). The segment lives in the test's
# runtime folder, so one that a killed service left goes with the test; what
# a test plants where any user can (/dev/shm) under this name goes too.
shm_name="morvsvc_test_$$_${RANDOM}"
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "/dev/shm/$shm_name" "$tmp"
}
trap cleanup EXIT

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

dbus-daemon --config-file="$tmp/bus.conf" --fork --nosyslog \
  --print-address=3 --print-pid=4 3>"$tmp/addr" 4>"$tmp/pid"
bus_pid=$(cat "$tmp/pid")
# The bus socket and folder must be usable by tests that drop to nobody.
chmod 0755 "$tmp"

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/bus"
export DBUS_SESSION_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS"
export ORVEL_TEST_TMP="$tmp"
mkdir -p "$tmp/etc/morvsvc" "$tmp/run" "$tmp/install"
chmod 0700 "$tmp/run"
export MORVSVC_CONFIG_DIR="$tmp/etc/morvsvc"
# The control program derives its data root from its install root ("/opt/..."
# becomes "/etc/..."); a temporary install root is its own data root, so the
# service must serve that same folder.
export MORVSVC_DATA_ROOT="$tmp/install"
export MORVSVC_SHM_NAME="$shm_name"
# Beside XDG_RUNTIME_DIR, which must be 0700: users reach the segment in it.
export MORVSVC_RUNTIME_DIR="$tmp/morvsvc"
export MORVSVC_LOG_STDERR=1
export ORVEL_INSTALL_ROOT="$MORVSVC_DATA_ROOT"
export XDG_RUNTIME_DIR="$tmp/run"
# Temporary files (Qt's temporary folder, mktemp) go with the test as well:
# the control program clears its stale folders there at start, and must not
# reach those of anything else running on the machine.
mkdir -p "$tmp/tmp"
chmod 1777 "$tmp/tmp"
export TMPDIR="$tmp/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ORVEL_PRIVATE_BUS=1
# The control program's site client reaches only a closed port on this
# machine unless a test starts its own web service (tests/harness/site_service.py).
export SITE_TAVO_URL="${SITE_TAVO_URL:-http://127.0.0.1:1/guirq}"
export SITE_TAVO_URL_ONLY=1
# ASan's link-order check trips over umockdev's preload library.
export ASAN_OPTIONS="${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1}"

if [ -n "$umockdev_file" ]; then
  umockdev-run -d "$umockdev_file" -- "$@"
else
  "$@"
fi
