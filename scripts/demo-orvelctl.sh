#!/usr/bin/env bash
# The control program on the sample PC: orvelctl with the real engine over the
# sample PC's mocked devices (umockdev), talking to morvsvc on a private bus
# with the logind and polkit stand-ins. With a display the window opens there
# and the demo waits until it is closed; without one it runs on a private X
# server (Xvfb), a picture of the window is saved, and the window is closed.
# Everything it starts, it stops.
#
#   scripts/demo-orvelctl.sh [BUILD_DIR]     (scripts/demo.sh runs it at its end)
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_require_root

if [ -z "${ORVEL_PRIVATE_BUS:-}" ]; then
  build=${1:-${ORVEL_BUILD_DIR:-$ORVEL_TOP/build}}
  trap orvel_hand_back EXIT
  if [ ! -x "$build/control_program_linux/orvelctl" ]; then
    orvel_install_deps
    orvel_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  "$ORVEL_TOP/tests/harness/with-private-bus.sh" -- "$0" "$build"
  exit
fi

# From here on: inside a private bus (set up by the line above or by demo.sh).
build=$(cd "${1:-${ORVEL_BUILD_DIR:-$ORVEL_TOP/build}}" && pwd)
orvelctl=$build/control_program_linux/orvelctl
window_tool=$build/tests/control_program_linux/startup/x11_window_tool
fixtures=$ORVEL_TOP/tests/fixtures
sample_pc=$fixtures/sample-pc.umockdev
# Its sound: an onboard card, the GeForce's HDMI audio and a USB headset below
# a hub; and a gamepad. ALSA's status files tell that the onboard card plays.
sound_cards=$fixtures/sound-cards.umockdev
headset=$fixtures/hotplug-headset.umockdev
gamepad=$fixtures/hotplug-gamepad.umockdev
export ORVEL_ASOUND_ROOT=$fixtures/asound
title="ORVEL Multiseat Control"
out_dir=$build/demo
logs=$ORVEL_TEST_TMP/demo-orvelctl
mkdir -p "$out_dir" "$logs"

pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_all EXIT


step "The control program on the sample PC"
if ! on_bus org.freedesktop.systemd1; then
  "$build/tests/harness/systemd1_standin" & pids+=($!)
  wait_for_name org.freedesktop.systemd1
fi
if ! on_bus org.freedesktop.login1; then
  "$build/tests/harness/logind_standin" & pids+=($!)
  wait_for_name org.freedesktop.login1
fi
if ! on_bus org.freedesktop.PolicyKit1; then
  "$build/tests/harness/polkit_standin" --allow & pids+=($!)
  wait_for_name org.freedesktop.PolicyKit1
fi
if ! on_bus com.tavolab.morvsvc; then
  "$build/service/morvsvc" 2>"$logs/morvsvc.log" & pids+=($!)
  wait_for_name com.tavolab.morvsvc
fi
# The maker's web service: the test stand-in on 127.0.0.1. orvelctl races
# for the way to it at start.
export SITE_TAVO_KEY=5d41402abc4b2a76b9719d911017c592
/usr/bin/python3 "$ORVEL_TOP/tests/harness/site_service.py" --store "$logs/site" --key "$SITE_TAVO_KEY" \
  >"$logs/site_service.log" 2>&1 & pids+=($!)
for i in $(seq 100); do [ -s "$logs/site/port" ] && break; sleep 0.05; done
export SITE_TAVO_URL="http://127.0.0.1:$(cat "$logs/site/port")/guirq"
echo "  web service:    $SITE_TAVO_URL (requests kept in $logs/site)"
# The control program derives its data folder from its install root; the
# service may act only below its data root: the two are one folder here.
echo "  data folder:    $ORVEL_INSTALL_ROOT/orvelmultiseat (service data root $MORVSVC_DATA_ROOT)"
echo "  configuration:  $MORVSVC_CONFIG_DIR"
echo "  devices:        $sample_pc, $sound_cards, $headset, $gamepad"

# Somebody at the Dell keyboard (the sample PC's event6) types now and then:
# steadily for the first half minute, so that the picture of the window shows
# the keyboard and its hub lit, then a short burst every six seconds for an
# hour. The engine's watcher sees the keys; the window shows where they came from.
typing=$logs/typing.evemu
awk 'function key(t, code) {
       printf "E: %.6f 0001 %04x 0001\nE: %.6f 0000 0000 0000\n", t, code, t
       printf "E: %.6f 0001 %04x 0000\nE: %.6f 0000 0000 0000\n", t + 0.08, code, t + 0.08
     }
     BEGIN {
       print "# EVEMU 1.3"
       for (t = 0.5; t < 30; t += 0.2) key(t, 30 + int(t * 5) % 20)
       for (b = 36; b < 3600; b += 6) for (k = 0; k < 8; k++) key(b + k * 0.15, 16 + k)
     }' >"$typing"
sample_pc_args=(-d "$sample_pc" -d "$sound_cards" -d "$headset" -d "$gamepad" -e "/dev/input/event6=$typing")

# The engine writes its debug logs into the working directory.
cd "$logs"
run_orvelctl() {
  umockdev-run "${sample_pc_args[@]}" -- "$orvelctl" >"$logs/orvelctl.stderr" 2>&1
}

status=0
if [ -n "${DISPLAY:-}" ] && { ! command -v xwininfo >/dev/null || xwininfo -root >/dev/null 2>&1; }; then
  step "orvelctl opens on display $DISPLAY: close its window to end the demo"
  QT_QPA_PLATFORM=xcb run_orvelctl || status=$?
else
  shot=$out_dir/orvelctl-window.png
  step "No display: orvelctl runs on a private X server (Xvfb)"
  export orvelctl window_tool sample_pc sound_cards headset gamepad typing title shot logs
  # A screen of the common full-HD size: the three workplaces of the sample PC
  # with their devices fit on it at the pictures' usual size.
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    export QT_QPA_PLATFORM=xcb
    umockdev-run -d "$sample_pc" -d "$sound_cards" -d "$headset" -d "$gamepad" \
      -e "/dev/input/event6=$typing" -- "$orvelctl" >"$logs/orvelctl.stderr" 2>&1 & app=$!
    # The keys come once the engine has found the keyboard.
    sleep 2
    "$window_tool" shot "$title" "$shot" || echo "  no picture of the window was taken" >&2
    "$window_tool" close "$title" || kill "$app"
    wait "$app"' || status=$?
  [ -f "$shot" ] && echo "  screenshot of the window: $shot"
fi
echo "  orvelctl exit status: $status"
echo "  its start-up steps and the main window's construction steps (standard error):"
grep -o '"\(Pre\|Post\) [^"]*"\|"ControlForm::ControlForm [^"=]*"' "$logs/orvelctl.stderr" |
  sed 's/^"ControlForm::ControlForm /  "/; s/^/    /' || true
echo "  the way to the web service it found:"
grep -o 'raceResultsbest BEST= [^"]*' "$logs/orvelctl.stderr" | sed 's/^/    /' ||
  echo "    (the race had not ended when the window closed)"
exit "$status"
