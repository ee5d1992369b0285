#!/usr/bin/env bash
# What the whole-PC check's guest needs beyond Debian and the package, put
# into its root folder ROOT (the image being made):
# - the account "alice" (password "orvel-check", for a login typed at a
#   greeter), whose session paints the screen a colour of its seat's own,
#   and LightDM's greeter a background of its seat's own, so that the host
#   tells them apart, and each seat from the others, by their pixels;
# - GDM and SDDM set up to start X greeters and alice's session; LightDM
#   stays the display manager unless a case chooses another;
# - a unit that loads a graphics card's driver late, once the X servers of
#   the seats named run, when the kernel's command line asks for it
#   (orvel.late-driver=bochs orvel.late-after=seat1, with
#   modprobe.blacklist=bochs holding the driver back at boot), and one that
#   loads it just before the display manager starts (orvel.early-driver=);
# - a record, from early boot on, of udev's events of cards, logind's seats
#   and what each of LightDM's X servers finds at its start, in
#   /var/log/orvel-check/BOOT_ID/;
# - the agent: at each boot it mounts the host's share and runs its script;
# - a journal kept across boots, for the shutdown's lines.
#   guest-setup.sh ROOT
set -euo pipefail
r=$1
# Everything below writes into ROOT: never into this machine's own root.
[ -n "$r" ] && [ "$(cd "$r" && pwd -P)" != / ] || { echo "$0: ROOT must be the image's folder" >&2; exit 2; }

echo orvel-pc >"$r/etc/hostname"
echo "/dev/vda / ext4 rw,errors=remount-ro 0 1" >"$r/etc/fstab"
mkdir -p "$r/var/log/journal"

chroot "$r" useradd --create-home --shell /bin/bash alice
echo alice:orvel-check | chroot "$r" chpasswd

# Each seat's colours, for its greeter and for alice's session: the seat is
# the one logind gives the session (not every display manager hands its
# sessions XDG_SEAT).
mkdir -p "$r/etc/orvel-check"
cat >"$r/etc/orvel-check/colours" <<'END'
# seat greeter session
seat0 #2040a0 #20c040
seat1 #a04020 #c0c020
seat2 #8020a0 #20a0a0
END
cat >"$r/usr/local/bin/orvel-check-session" <<'END'
#!/bin/sh
# The session of the whole-PC check's account: its seat's colour on the
# whole screen.
seat=$(loginctl show-session "${XDG_SESSION_ID:-}" -p Seat --value 2>/dev/null)
colour=$(awk -v seat="${seat:-${XDG_SEAT:-seat0}}" '$1 == seat { print $3 }' /etc/orvel-check/colours)
xsetroot -solid "${colour:-#ffffff}"
exec sleep infinity
END
chmod 755 "$r/usr/local/bin/orvel-check-session"
mkdir -p "$r/usr/share/xsessions"
cat >"$r/usr/share/xsessions/orvel-check.desktop" <<'END'
[Desktop Entry]
Name=Whole-PC check
Exec=/usr/local/bin/orvel-check-session
Type=Application
END
# The session GDM (through AccountsService) and SDDM start for alice.
mkdir -p "$r/var/lib/AccountsService/users"
printf '[User]\nSession=orvel-check\nXSession=orvel-check\nSystemAccount=false\n' \
  >"$r/var/lib/AccountsService/users/alice"

# LightDM's greeter, started through a wrapper that hands it its seat's
# configuration: the greeter reads the folders of XDG_CONFIG_DIRS before its
# own file, which therefore names no background.
cat >"$r/usr/local/bin/orvel-check-greeter" <<'END'
#!/bin/sh
seat=$(loginctl show-session "${XDG_SESSION_ID:-}" -p Seat --value 2>/dev/null)
export XDG_CONFIG_DIRS=/etc/orvel-check/${seat:-${XDG_SEAT:-seat0}}:/etc/xdg
exec /usr/sbin/lightdm-gtk-greeter "$@"
END
chmod 755 "$r/usr/local/bin/orvel-check-greeter"
while read -r seat greeter _; do
  case "$seat" in seat*) ;; *) continue ;; esac
  mkdir -p "$r/etc/orvel-check/$seat/lightdm/lightdm-gtk-greeter.conf.d"
  printf '[greeter]\nbackground=%s\nuser-background=false\n' "$greeter" \
    >"$r/etc/orvel-check/$seat/lightdm/lightdm-gtk-greeter.conf.d/50-orvel-check.conf"
done <"$r/etc/orvel-check/colours"
mkdir -p "$r/usr/share/xgreeters"
cat >"$r/usr/share/xgreeters/orvel-check-greeter.desktop" <<'END'
[Desktop Entry]
Name=Whole-PC check's greeter
Exec=/usr/local/bin/orvel-check-greeter
Type=Application
END
# LightDM's system folder: /etc/lightdm/lightdm.conf.d stays the service's.
mkdir -p "$r/usr/share/lightdm/lightdm.conf.d"
cat >"$r/usr/share/lightdm/lightdm.conf.d/60-orvel-check.conf" <<'END'
[Seat:*]
user-session=orvel-check
greeter-session=orvel-check-greeter
xserver-command=/usr/local/bin/orvel-check-x
END
printf '[greeter]\nuser-background=false\n' >"$r/etc/lightdm/lightdm-gtk-greeter.conf"

# GDM: X on every seat (seats other than seat0 run X anyway), and a name to
# type rather than a list to pick from.
if [ -f "$r/etc/gdm3/daemon.conf" ]; then
  sed -i -e '/^#\?WaylandEnable=/d' -e 's/^\[daemon\]$/[daemon]\nWaylandEnable=false/' "$r/etc/gdm3/daemon.conf"
  # Its debug lines in the journal: which display number each seat's X
  # server got, and when PAM asks the greeter for the password.
  sed -i 's/^#Enable=true$/Enable=true/' "$r/etc/gdm3/daemon.conf"
  sed -i '/^#\? *disable-user-list=/d' "$r/etc/gdm3/greeter.dconf-defaults"
  printf '\n[org/gnome/login-screen]\ndisable-user-list=true\n' >>"$r/etc/gdm3/greeter.dconf-defaults"
  # A greeter left alone never blanks its screen: a seat that waits while
  # another logs on keeps a picture to judge.
  printf '\n[org/gnome/desktop/session]\nidle-delay=uint32 0\n' >>"$r/etc/gdm3/greeter.dconf-defaults"
fi
# SDDM: X started by its own path, alice and her session preselected.
if [ -x "$r/usr/bin/sddm" ]; then
  mkdir -p "$r/etc/sddm.conf.d" "$r/var/lib/sddm"
  printf '[X11]\nServerPath=/usr/bin/Xorg\n' >"$r/etc/sddm.conf.d/50-orvel-check.conf"
  printf '[Last]\nUser=alice\nSession=/usr/share/xsessions/orvel-check.desktop\n' >"$r/var/lib/sddm/state.conf"
  chroot "$r" chown -R sddm:sddm /var/lib/sddm
fi

# A graphics card that comes up late: its driver is held back at boot
# (modprobe.blacklist= on the kernel's command line) and loaded once the
# display manager runs and the X servers of the seats named with it (of
# those this boot has: seat0, and a seat that a seat rule names).
cat >"$r/usr/local/bin/orvel-late-card" <<'END'
#!/bin/bash
driver=$(sed -n 's/.*orvel\.late-driver=\([^ ]*\).*/\1/p' /proc/cmdline)
if [ "${1:-}" = early ]; then
  # Loaded as the display manager is about to start: udev places the cards
  # while it starts.
  driver=$(sed -n 's/.*orvel\.early-driver=\([^ ]*\).*/\1/p' /proc/cmdline)
  echo "loading $driver before the display manager"
  exec modprobe "$driver"
fi
after=$(sed -n 's/.*orvel\.late-after=\([^ ]*\).*/\1/p' /proc/cmdline)
seats=
for seat in ${after//,/ }; do
  if [ "$seat" = seat0 ] || grep -qs "\"$seat\"" /etc/udev/rules.d/72-seat-*.rules; then
    seats="$seats $seat"
  fi
done
# For at most three minutes: a seat whose X server never comes is the
# check's to find, not a reason to keep the card away for ever.
for _ in $(seq 360); do
  missing=
  for seat in $seats; do
    # The X server itself, not the script LightDM starts it through.
    pgrep -a -x Xorg | grep -qE -- "-seat $seat( |\$)" || missing=1
  done
  [ -z "$missing" ] && break
  sleep 0.5
done
echo "loading $driver late; X servers: $(pgrep -af Xorg | tr '\n' ';')"
exec modprobe "$driver"
END
chmod 755 "$r/usr/local/bin/orvel-late-card"
cat >"$r/etc/systemd/system/orvel-late-card.service" <<'END'
[Unit]
Description=Whole-PC check: a graphics card's driver loaded after the display manager started
ConditionKernelCommandLine=orvel.late-driver
After=display-manager.service

[Service]
Type=oneshot
ExecStart=/usr/local/bin/orvel-late-card

[Install]
WantedBy=graphical.target
END
mkdir -p "$r/etc/systemd/system/graphical.target.wants"
ln -sf /etc/systemd/system/orvel-late-card.service "$r/etc/systemd/system/graphical.target.wants/"
cat >"$r/etc/systemd/system/orvel-early-card.service" <<'END'
[Unit]
Description=Whole-PC check: a graphics card's driver loaded just before the display manager starts
ConditionKernelCommandLine=orvel.early-driver
After=systemd-user-sessions.service
Before=display-manager.service

[Service]
Type=oneshot
ExecStart=/usr/local/bin/orvel-late-card early

[Install]
WantedBy=graphical.target
END
ln -sf /etc/systemd/system/orvel-early-card.service "$r/etc/systemd/system/graphical.target.wants/"

# What the seats' graphics did from early boot on, for the check to keep
# (a boot that goes wrong once in a while is understood only from its own
# record): udev's events of cards and framebuffers with their seat, logind's
# seats each time one changes (with seat0's cards), and what every X server
# LightDM starts finds at its start.
mkdir -p "$r/var/log/orvel-check"
cat >"$r/usr/local/bin/orvel-check-trace" <<'END'
#!/bin/bash
dir=/var/log/orvel-check/$(cat /proc/sys/kernel/random/boot_id)
mkdir -p "$dir"
stamp() { while IFS= read -r line; do read -r up _ </proc/uptime; printf '[%s] %s\n' "$up" "$line"; done; }
udevadm monitor --kernel --udev --property --subsystem-match=drm --subsystem-match=graphics \
  >"$dir/udev-monitor.txt" 2>&1 &
until [ -S /run/dbus/system_bus_socket ]; do sleep 0.1; done
busctl monitor org.freedesktop.login1 --match "type='signal',sender='org.freedesktop.login1'" 2>&1 \
  | stamp >"$dir/logind-signals.txt" &
previous=
while true; do
  state=
  for seat in $(loginctl list-seats --no-legend 2>/dev/null); do
    state="$state $seat=$(loginctl show-seat "$seat" -p CanGraphical --value 2>/dev/null)"
  done
  if [ "$state" != "$previous" ]; then
    read -r up _ </proc/uptime
    { echo "[$up] seats:${state:- none}"
      loginctl seat-status seat0 --full --no-pager 2>/dev/null | grep -E '(drm|graphics):' ; } >>"$dir/seats.txt"
    previous=$state
  fi
  sleep 0.25
done
END
chmod 755 "$r/usr/local/bin/orvel-check-trace"
cat >"$r/etc/systemd/system/orvel-check-trace.service" <<'END'
[Unit]
Description=Whole-PC check: a record of udev's cards and logind's seats from early boot on
DefaultDependencies=no
After=systemd-udevd.service
Before=systemd-udev-trigger.service

[Service]
Type=simple
ExecStart=/usr/local/bin/orvel-check-trace

[Install]
WantedBy=sysinit.target
END
mkdir -p "$r/etc/systemd/system/sysinit.target.wants"
ln -sf /etc/systemd/system/orvel-check-trace.service "$r/etc/systemd/system/sysinit.target.wants/"
cat >"$r/usr/local/bin/orvel-check-x" <<'END'
#!/bin/bash
# LightDM's X server, after a note of what it is about to find.
dir=/var/log/orvel-check/$(cat /proc/sys/kernel/random/boot_id)
mkdir -p "$dir"
{
  read -r up _ </proc/uptime
  echo "=== [$up] X $*"
  for seat in $(loginctl list-seats --no-legend); do
    echo "$seat CanGraphical=$(loginctl show-seat "$seat" -p CanGraphical --value)"
  done
  loginctl seat-status seat0 --full --no-pager | grep -E '(drm|graphics):'
  for card in /sys/class/drm/card*; do
    echo "$card $(readlink -f "$card/device") $(udevadm info -q property "$card" | grep -E '^(ID_SEAT|CURRENT_TAGS)=' | tr '\n' ' ')"
  done
} >>"$dir/x-start.txt" 2>&1
exec /usr/bin/X "$@"
END
chmod 755 "$r/usr/local/bin/orvel-check-x"
mkdir -p "$r/etc/systemd/system/systemd-logind.service.d"
printf '[Service]\nEnvironment=SYSTEMD_LOG_LEVEL=debug\n' >"$r/etc/systemd/system/systemd-logind.service.d/orvel-check.conf"

cat >"$r/etc/systemd/system/orvel-vm-agent.service" <<'END'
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
END
mkdir -p "$r/etc/systemd/system/multi-user.target.wants"
ln -sf /etc/systemd/system/orvel-vm-agent.service "$r/etc/systemd/system/multi-user.target.wants/"

# LightDM is the display manager of the PC, whatever the packages decided;
# a case that chooses another switches both.
ln -sf /lib/systemd/system/lightdm.service "$r/etc/systemd/system/display-manager.service"
echo /usr/sbin/lightdm >"$r/etc/X11/default-display-manager"
ln -sf /lib/systemd/system/graphical.target "$r/etc/systemd/system/default.target"
