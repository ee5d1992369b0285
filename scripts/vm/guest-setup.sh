#!/usr/bin/env bash
# What the whole-PC check's guest needs beyond Debian and the package, put
# into its root folder ROOT (the image being made):
# - the account "alice", whose session paints the screen its own colour, and
#   LightDM's greeter a background of its own, so that the host tells them
#   apart by their pixels;
# - the agent: at each boot it mounts the host's share and runs its script;
# - a journal kept across boots, for the shutdown's lines.
#   guest-setup.sh ROOT
set -euo pipefail
r=$1

echo orvel-pc >"$r/etc/hostname"
echo "/dev/vda / ext4 rw,errors=remount-ro 0 1" >"$r/etc/fstab"
mkdir -p "$r/var/log/journal"

chroot "$r" useradd --create-home --shell /bin/bash alice

cat >"$r/usr/local/bin/orvel-check-session" <<'EOF'
#!/bin/sh
# The session of the whole-PC check's account: its colour on the whole screen.
xsetroot -solid '#20c040'
exec sleep infinity
EOF
chmod 755 "$r/usr/local/bin/orvel-check-session"
mkdir -p "$r/usr/share/xsessions"
cat >"$r/usr/share/xsessions/orvel-check.desktop" <<'EOF'
[Desktop Entry]
Name=Whole-PC check
Exec=/usr/local/bin/orvel-check-session
Type=Application
EOF
# LightDM's system folder: /etc/lightdm/lightdm.conf.d stays the service's.
mkdir -p "$r/usr/share/lightdm/lightdm.conf.d"
cat >"$r/usr/share/lightdm/lightdm.conf.d/60-orvel-check.conf" <<'EOF'
[Seat:*]
user-session=orvel-check
greeter-session=lightdm-gtk-greeter
EOF
cat >"$r/etc/lightdm/lightdm-gtk-greeter.conf" <<'EOF'
[greeter]
background=#2040a0
user-background=false
EOF

cat >"$r/etc/systemd/system/orvel-vm-agent.service" <<'EOF'
[Unit]
Description=Agent of the whole-PC check: runs the host's requests from its share

[Service]
Type=simple
ExecStartPre=/sbin/modprobe 9pnet_virtio
ExecStartPre=/bin/mkdir -p /mnt/orvel
ExecStartPre=/bin/mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 orvel /mnt/orvel
ExecStart=/bin/bash /mnt/orvel/guest-agent.sh

[Install]
WantedBy=multi-user.target
EOF
mkdir -p "$r/etc/systemd/system/multi-user.target.wants"
ln -sf /etc/systemd/system/orvel-vm-agent.service "$r/etc/systemd/system/multi-user.target.wants/"

# LightDM is the display manager of the PC, whatever its package decided.
ln -sf /lib/systemd/system/lightdm.service "$r/etc/systemd/system/display-manager.service"
ln -sf /lib/systemd/system/graphical.target "$r/etc/systemd/system/default.target"
