#!/usr/bin/env bash
# The package's udev rule for a card announced before it is in sysfs, run by
# udevadm with Debian's own seat rules (70-uaccess, 71-seat, 73-seat-late)
# over a umockdev bed: the announcement (a "change" of DEVPATH "/card0", as
# virtio_gpu sends it) keeps no tag of a seat, so logind gives seat0 no card;
# the card itself, coming next with the same node, keeps every tag and its
# ID_FOR_SEAT. Without the package's rule the announcement is a master of
# seat0: the fault the rule is there for.
#
#   drm_without_device_rule_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=${ORVEL_TEST_TMP:?run through with-private-bus.sh}/drm-rule
mkdir -p "$tmp"
debian_rules=/usr/lib/udev/rules.d

fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$tmp/bed.umockdev" <<'END'
P: /devices/pci0000:00/0000:00:03.0
E: SUBSYSTEM=pci
E: PCI_SLOT_NAME=0000:00:03.0
E: DRIVER=virtio-pci
A: class=0x030000

P: /devices/pci0000:00/0000:00:03.0/drm/card0
N: dri/card0
E: DEVNAME=/dev/dri/card0
E: DEVTYPE=drm_minor
E: MAJOR=226
E: MINOR=0
E: SUBSYSTEM=drm
END

# Inside umockdev: the announcement is made by hand (a bed's devices live
# below /devices), then udevadm runs on it and on the card, in the kernel's
# order; udev's database and the rules folders are the namespace's own.
cat >"$tmp/run.sh" <<'END'
set -e
tmp=$1
mkdir -p "$UMOCKDEV_DIR/sys/card0"
ln -s ../class/drm "$UMOCKDEV_DIR/sys/card0/subsystem"
printf 'MAJOR=226\nMINOR=0\nDEVNAME=dri/card0\nDEVTYPE=drm_minor\nHOTPLUG=1\n' >"$UMOCKDEV_DIR/sys/card0/uevent"
echo 226:0 >"$UMOCKDEV_DIR/sys/card0/dev"
udevadm test --action=change /sys/card0 >"$tmp/announcement" 2>&1 || true
udevadm test --action=add /sys/devices/pci0000:00/0000:00:03.0/drm/card0 >"$tmp/card" 2>&1 || true
END

# run_rules FOLDER RULE...: udevadm's view of both devices with those rules.
run_rules() {
  local out=$1; shift
  rm -rf "$out"; mkdir -p "$out/rules"
  cp "$@" "$out/rules/"
  local unshare=(unshare --mount --propagation private)
  [ "$(id -u)" = 0 ] || unshare+=(--map-root-user)
  "${unshare[@]}" sh -c '
    set -e
    mount -t tmpfs tmpfs /run
    for folder in /etc/udev/rules.d /usr/local/lib/udev/rules.d; do
      if [ -d "$folder" ]; then mount -t tmpfs tmpfs "$folder"; fi
    done
    mount --bind "$1/rules" /usr/lib/udev/rules.d
    exec umockdev-run -d "$2/bed.umockdev" -- sh "$2/run.sh" "$1"' sh "$out" "$tmp"
}

# value FILE KEY: the key's value as udevadm test printed it.
value() { sed -n "s/^$2=//p" "$1"; }
# tags FILE: the current tags, one a line, sorted.
tags() { value "$1" CURRENT_TAGS | tr ':' '\n' | sed '/^$/d' | sort | tr '\n' ' '; }

seat_rules=("$debian_rules/70-uaccess.rules" "$debian_rules/71-seat.rules" "$debian_rules/73-seat-late.rules")
run_rules "$tmp/debian" "${seat_rules[@]}"
run_rules "$tmp/package" "${seat_rules[@]}" "$source_dir/packaging/72-orvel-drm-without-device.rules"

# rules | device | its current tags | its ID_FOR_SEAT
cases="
debian  announcement|master-of-seat seat uaccess |
package announcement|orvel-drm-without-device |
package card        |master-of-seat seat uaccess |drm-pci-0000_00_03_0
"
while IFS='|' read -r what want_tags want_id; do
  [ -n "$what" ] || continue
  read -r rules device <<<"$what"
  file=$tmp/$rules/$device
  [ "$(value "$file" DEVPATH)" != "" ] || fail "$rules, $device: udevadm gave nothing: $(tail -n 5 "$file")"
  [ "$(tags "$file")" = "$want_tags" ] || fail "$rules, $device: current tags '$(tags "$file")', expected '$want_tags'"
  [ "$(value "$file" ID_FOR_SEAT)" = "$want_id" ] ||
    fail "$rules, $device: ID_FOR_SEAT '$(value "$file" ID_FOR_SEAT)', expected '$want_id'"
  echo "ok: $rules, $device: $want_tags"
done <<<"$cases"
