#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: a private bus acting as
# the system bus, the project's logind and polkit stand-ins, and morvsvc
# answering real client calls. Everything it starts, it stops.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_require_root

if [ "${1:-}" != --inside ]; then
  orvel_install_deps
  build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build}
  trap orvel_hand_back EXIT
  orvel_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fixtures=$ORVEL_TOP/tests/fixtures
  "$ORVEL_TOP/tests/harness/with-private-bus.sh" --umockdev "$fixtures/sample-pc.umockdev" \
    --umockdev "$fixtures/sound-cards.umockdev" --umockdev "$fixtures/hotplug-headset.umockdev" \
    --umockdev "$fixtures/hotplug-gamepad.umockdev" -- "$0" --inside "$build"
  exit
fi

# From here on: inside the private bus set up by the wrapper, on the sample
# three-workplace PC of tests/fixtures with its sound cards, a headset and a
# gamepad (udev and sysfs mocked by umockdev).
build=$2
trap orvel_stop_all EXIT


export LOGIND_STANDIN_RECORD=$ORVEL_TEST_TMP/logind-calls.txt
step "Starting the logind and polkit stand-ins on a private system bus"
# logind asks systemd's manager about the reboot's target, and has it start it.
"$build/tests/harness/systemd1_standin" & orvel_pids+=($!)
wait_for_name org.freedesktop.systemd1
"$build/tests/harness/logind_standin" & orvel_pids+=($!)
"$build/tests/harness/polkit_standin" --allow & orvel_pids+=($!)
wait_for_name org.freedesktop.login1
wait_for_name org.freedesktop.PolicyKit1

step "Starting morvsvc (its log lines follow)"
"$build/service/morvsvc" 2>"$ORVEL_TEST_TMP/morvsvc.log" & svc=$!
orvel_pids+=($svc)
wait_for_name com.tavolab.morvsvc
sed 's/^/  /' "$ORVEL_TEST_TMP/morvsvc.log"

step "busctl introspect com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc"
busctl --system introspect com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc

svc_call() { busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc "$@"; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

pci=/sys/devices/pci0000:00
config=$(cat <<JSON
{"Devices":[{"Path":"$pci/0000:00:01.0/0000:01:00.0","StationsMask":2},
            {"Path":"$pci/0000:00:01.0/0000:01:00.1/sound/card1","StationsMask":2},
            {"Path":"$pci/0000:00:14.0/usb1/1-3","StationsMask":2},
            {"Path":"$pci/0000:00:14.0/usb1/1-1/1-1:1.0","StationsMask":2}],
 "Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":"s3cret"},{"index":2}],
 "MaxTerminals":3,"ServiceEnabled":1}
JSON
)
step "root saves a configuration for two seats: the GeForce (its PCI device, as orvelctl stores a card's
   outputs) with its HDMI audio (the sound card), the hub at 1-3 and, on its own, the receiver's keyboard
   (its USB interface 1-1:1.0) for the second"
echo "$config" | sed 's/^/  /'
svc_call save_config s "$config"
step "read back, the password is masked"
svc_call read_config
ls -l "$MORVSVC_CONFIG_DIR" | sed 's/^/  /'

step "A user who is neither root nor an administrator: polkit decides"
busctl --system call org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority com.tavolab.test.Standin SetAllow b false
echo "  expected: refused (polkit says no)"
as_nobody dbus-send --system --print-reply --dest=com.tavolab.morvsvc /com/tavolab/morvsvc \
  com.tavolab.MorvSvc.create_dir string:"$MORVSVC_DATA_ROOT/orvelmultiseat" boolean:false 2>&1 | sed 's/^/  /' || true
busctl --system call org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority com.tavolab.test.Standin SetAllow b true
as_nobody busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc \
  create_dir sb "$MORVSVC_DATA_ROOT/orvelmultiseat" false
echo "  allowed: $(stat -c '%A %G %n' "$MORVSVC_DATA_ROOT/orvelmultiseat")"
echo "  expected: refused (a file outside the data folder)"
as_nobody busctl --system call com.tavolab.morvsvc /com/tavolab/morvsvc com.tavolab.MorvSvc \
  write_file sbay /etc/passwd false 1 65 2>&1 | sed 's/^/  /' || true

step "What logind and polkit were asked so far"
sed 's/^/  /' "$LOGIND_STANDIN_RECORD"

step "reboot: morvsvc flushes logind's seats, attaches each device to its seat, asks logind to reboot"
: >"$LOGIND_STANDIN_RECORD"
svc_call reboot
status=0
wait "$svc" || status=$?
# Once the service has let go of its delay lock, logind has systemd start
# reboot.target and then announces that the shutdown is over.
for i in $(seq 100); do grep -q "PrepareForShutdown false" "$LOGIND_STANDIN_RECORD" && break; sleep 0.05; done
echo "  what logind was asked; the receiver's keyboard, assigned on its own, reaches seat1 as its input device input5."
echo "  Only devices with udev's \"seat\" tag are sent: not the USB devices of keyboards and mice (1-3.1, 1-3.2,"
echo "  1-3.4.1, 1-3.4.3), which go with their hub; their input devices carry the tag and are attached:"
sed 's/^/    /' "$LOGIND_STANDIN_RECORD"
echo "  morvsvc's lines from the reboot on (a call logind refused would show as \"Can't attach\" with its reason):"
sed -n '/Flushing devices/,$p' "$ORVEL_TEST_TMP/morvsvc.log" | sed 's/^/    /'
echo "  morvsvc exit status: $status (logind announced the shutdown after Reboot; the delay lock was released)"

# The control program's part starts its own stand-ins and service on this bus.
orvel_stop_all
orvel_pids=()
"$ORVEL_TOP/scripts/demo-orvelctl.sh" "$build"
