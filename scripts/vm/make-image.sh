#!/usr/bin/env bash
# Makes the whole-PC check's disk from the cached root and the package, with
# neither a loop mount nor a change to the cached root: the root is an
# overlay's lower layer in a mount namespace of this script's own, which
# ends with it.
#   make-image.sh ROOT PACKAGE.deb FOLDER
# leaves FOLDER/disk.img (ext4, 6 GB, sparse), FOLDER/vmlinuz and
# FOLDER/initrd.img.
set -euo pipefail
root=$1 deb=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/upper" "$out/overlay-work" "$out/merged"

export root deb out here
unshare --mount --propagation private bash -euo pipefail -c '
m=$out/merged
mount -t overlay overlay -o "lowerdir=$root,upperdir=$out/upper,workdir=$out/overlay-work" "$m"
rm -f "$m/.complete"
mount -t proc proc "$m/proc"
mount --bind /dev "$m/dev"
# Installed as on a PC, but nothing starts in the chroot.
printf "#!/bin/sh\nexit 101\n" >"$m/usr/sbin/policy-rc.d"
chmod 755 "$m/usr/sbin/policy-rc.d"
cp "$deb" "$m/tmp/package.deb"
install_package() {
  chroot "$m" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1800 install -y -q --no-install-recommends /tmp/package.deb
}
# The root was made with every run-time library of the package; the lists
# are fetched only when the package asks for more.
if ! install_package >"$out/install.log" 2>&1; then
  cp /etc/resolv.conf "$m/etc/resolv.conf"
  chroot "$m" apt-get -o DPkg::Lock::Timeout=1800 update -q >>"$out/install.log" 2>&1
  install_package >>"$out/install.log" 2>&1 || { cat "$out/install.log" >&2; exit 1; }
fi
rm -f "$m/usr/sbin/policy-rc.d" "$m/tmp/package.deb"
"$here/guest-setup.sh" "$m"
umount "$m/dev" "$m/proc"
cp "$(ls "$m"/boot/vmlinuz-* | tail -n1)" "$out/vmlinuz"
cp "$(ls "$m"/boot/initrd.img-* | tail -n1)" "$out/initrd.img"
rm -f "$out/disk.img"
mke2fs -q -t ext4 -L orvel-pc -d "$m" "$out/disk.img" 6G >/dev/null
umount "$m"
'
rm -rf "$out/upper" "$out/overlay-work" "$out/merged"
