#!/usr/bin/env bash
# Builds (or reuses) the whole-PC check's Debian 12 root: a desktop-less PC
# with systemd, udev, logind, LightDM, GDM, SDDM and X, and the package's
# run-time libraries. It takes some twenty minutes (forty at a load of 20),
# so it is kept outside the checkout, under a name made from its package
# list: a changed list builds a new one.
#   build-root.sh          prints the root's folder once it is there
set -euo pipefail

cache=${ORVEL_VM_CACHE:-/var/cache/orvel-vm}
packages=(
  systemd systemd-sysv udev dbus libpam-systemd linux-image-amd64
  initramfs-tools lightdm lightdm-gtk-greeter xserver-xorg-core
  xserver-xorg-video-fbdev xserver-xorg-input-libinput xterm
  x11-xserver-utils polkitd pkexec pciutils usbutils alsa-utils zip
  qttranslations5-l10n
  # The other display managers a case may choose, with what their greeters
  # need to draw on a card without a GPU of its own.
  gdm3 sddm sddm-theme-debian-maui libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  # What the package's programs link against.
  libqt5widgets5 libqt5network5 libqt5svg5 libqt5dbus5 libsdbus-c++1
  libboost-filesystem1.81.0 libboost-log1.81.0 libboost-thread1.81.0
  libboost-json1.81.0 libboost-program-options1.81.0 libprotobuf-lite32
  libzip4 libusb-1.0-0 libudev1 libssl3
)
key=$(printf '%s\n' "${packages[@]}" | sort | sha256sum | cut -c1-12)
root=$cache/root-$key
if [ -f "$root/.complete" ]; then
  echo "$root"
  exit 0
fi
mkdir -p "$cache"
rm -rf "$root.partial"
# The machine's own apt sources are the mirror: the same Debian 12 as the
# host, reached as the host reaches it.
mirror=/etc/apt/sources.list.d/debian.sources
[ -f "$mirror" ] || mirror=/etc/apt/sources.list
mmdebstrap --quiet --mode=root --variant=apt \
  --include="$(IFS=,; echo "${packages[*]}")" \
  bookworm "$root.partial" "$mirror" >&2
mv "$root.partial" "$root"
touch "$root/.complete"
echo "$root"
