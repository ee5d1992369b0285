#!/usr/bin/env bash
# The package on a whole PC: a Debian 12 virtual machine under QEMU (no KVM
# needed) with three graphics cards, a USB hub holding a keyboard, a mouse
# and a sound card, a second USB keyboard and mouse, PS/2 input and HDA
# sound, running systemd, udev, logind, LightDM (or GDM or SDDM) and X. It
# builds the package as the test command does, makes a disk of a cached
# Debian root with the package installed, and runs each case on a fresh copy
# of that disk:
#   a  multiseat on with the service's reboot: workplace 2 gets the second
#      card and the hub, with an account; workplace 3 the third card and the
#      second keyboard and mouse, without one
#   b  the same seats through a reboot started elsewhere (systemctl reboot)
#   c  after a, multiseat off with the service's reboot: one seat again
#   d  after a, a keyboard plugged below workplace 2's hub joins seat1, and
#      leaves it when pulled out
#   e  a with seat0's card late: its driver (bochs-drm) held back at boot and
#      loaded once seat1's X server runs
#   f  a with seat1's card late: virtio_gpu loaded once seat0's and seat2's
#      X servers run
#   g  a under GDM, without an account: a greeter on each seat, then a login
#      typed on seat1's keyboard starts the session on seat1, seat0 untouched
#   h  g under SDDM
#   i  a with the earlier release (ORVEL_VM_PREVIOUS_PACKAGE, its .deb), a
#      clear-text password put in its file, then apt upgrades it to this
#      package: the password goes without a save, the seats stay through a
#      reboot
#   j  after a, the power button and power on again: the seats stay
#   k  a with seat0's card (and seat2's) loaded just before the display
#      manager starts, while udev places them
#   scripts/test-vm.sh [CASE...]      (a case named N times runs N times;
#                                      a to h, j and k by default, i too when
#                                      ORVEL_VM_PREVIOUS_PACKAGE is set)
# What each case saw (the verdict, serial log, journals, LightDM's logs and
# the screendumps) stays in build-vm/<time>/case-<x>/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_require_root
work=
orvel_vm_cleanup() { [ -z "$work" ] || rm -rf "$work"; }
trap 'orvel_hand_back; orvel_vm_cleanup' EXIT

previous=${ORVEL_VM_PREVIOUS_PACKAGE:-}
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  cases=(a b c d e f g h j k)
  [ -z "$previous" ] || cases+=(i)
fi
for c in "${cases[@]}"; do
  case "$c" in [a-k]) ;; *) echo "$0: no case '$c' (a to k)" >&2; exit 2 ;; esac
  if [ "$c" = i ] && [ ! -f "$previous" ]; then
    echo "$0: case i needs ORVEL_VM_PREVIOUS_PACKAGE, the earlier release's .deb" >&2
    exit 2
  fi
done

ORVEL_PACKAGES+=(qemu-system-x86 qemu-utils mmdebstrap e2fsprogs)
orvel_install_deps

# The package as the test command builds it.
release=${ORVEL_RELEASE_BUILD_DIR:-$ORVEL_TOP/build-release}
orvel_build "$release" -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_WERROR=ON
rm -f "$release"/*.deb
(cd "$release" && cpack -G DEB >/dev/null)
deb=$(ls "$release"/*.deb)

runs=$ORVEL_TOP/build-vm
run=$runs/$(date -u +%Y%m%d-%H%M%S)
mkdir -p "$run"
# The guest's hand on the engine: a program of its own, built here for the
# guest's Debian 12, which is this machine's.
c++ -std=c++17 -O2 -Wall -Wextra -Werror -I"$ORVEL_TOP/engine/include" \
  "$ORVEL_TOP/tests/vm/vm_driver.cpp" -ldl -o "$run/vm_driver"

root=$("$ORVEL_TOP/scripts/vm/build-root.sh")
# Images are large: they live outside the checkout and go at the end.
work=$(mktemp -d /var/tmp/orvel-vm.XXXXXX)
"$ORVEL_TOP/scripts/vm/make-image.sh" "$root" "$deb" "$work"
if [[ " ${cases[*]} " == *" i "* ]]; then
  "$ORVEL_TOP/scripts/vm/make-image.sh" "$root" "$previous" "$work/previous"
fi

status=0
for c in "${cases[@]}"; do
  echo "== case $c"
  image=$work
  extra=()
  [ "$c" != i ] || { image=$work/previous; extra=(--package "$deb"); }
  # A case named again runs again, into a folder of its own.
  out=$run/case-$c
  for n in $(seq 2 99); do [ -e "$out" ] || break; out=$run/case-$c-$n; done
  python3 "$ORVEL_TOP/tests/vm/vm_check.py" --case "$c" --image "$image/disk.img" \
    --kernel "$image/vmlinuz" --initrd "$image/initrd.img" --driver "$run/vm_driver" \
    --out "$out" "${extra[@]}" || status=1
done
echo "Verdicts, logs and screendumps: $run"
cat "$run"/case-*/verdict.txt 2>/dev/null | grep -E ': (FAIL|PASSED|FAILED)' || true
exit "$status"
