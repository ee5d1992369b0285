#!/usr/bin/env bash
# The install and the Debian package, each put into a throwaway root.
# cmake --install: every file where the system reads it, the paths inside the
# files following the prefix of the install, the link on PATH, and the
# hardening of the service's unit as systemd rates it. The package: its
# control fields and documents, then dpkg installs it into a root of its own
# with its maintainer scripts run for real (chrootless, on that root): the
# files and their modes, the service enabled on install, an administrator's
# disable kept over an upgrade and a reinstall, the unit not masked and the
# data kept on remove, the data gone on purge, and the root as it was before.
#
#   install_test.sh BUILD_DIR CPACK SOURCE_DIR
set -euo pipefail
build=$1
cpack=$2
source_dir=$3
tmp=${ORVEL_TEST_TMP:?run through with-private-bus.sh}/packaging
mkdir -p "$tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }
has_file() { [ -f "$1" ] || fail "missing $1"; }
has_line() { grep -qxF -- "$2" "$1" || fail "$1 lacks the line: $2"; }
links_to() { [ "$(readlink "$1")" = "$2" ] || fail "$1 does not link to $2 ($(readlink "$1" || true))"; }
cached() { sed -n "s|^$1:[A-Z]*=||p" "$build/CMakeCache.txt"; }

unit_dir=$(cached ORVEL_SYSTEMD_UNIT_DIR)
dbus_dir=$(cached ORVEL_DBUS_POLICY_DIR)
polkit_dir=$(cached ORVEL_POLKIT_ACTION_DIR)
udev_dir=$(cached ORVEL_UDEV_RULES_DIR)
# The control program's built-in install root.
program_dir=/opt/tavolabs/orvelmultiseat
# The system's own folders, not folders below the install prefix.
[ "$dbus_dir" = "$(pkg-config --variable=datadir dbus-1)/dbus-1/system.d" ] || fail "bus policy folder $dbus_dir"
[ "$polkit_dir" = "$(pkg-config --variable=policydir polkit-gobject-1)" ] || fail "polkit folder $polkit_dir"
[ "$unit_dir" = "$(pkg-config --variable=systemdsystemunitdir systemd)" ] || fail "unit folder $unit_dir"
[ "$udev_dir" = "$(pkg-config --variable=udevdir udev)/rules.d" ] || fail "udev rules folder $udev_dir"

# check_root ROOT PREFIX: what an install with that prefix put below ROOT.
check_root() {
  local root=$1 prefix=$2
  has_file "$root$prefix/sbin/morvsvc"
  has_file "$root$unit_dir/morvsvc.service"
  has_line "$root$unit_dir/morvsvc.service" "ExecStart=$prefix/sbin/morvsvc"
  has_line "$root$unit_dir/morvsvc.service" "#Environment=MORVSVC_ADMIN_GROUP=sudo"
  has_file "$root$dbus_dir/com.tavolab.morvsvc.conf"
  has_file "$root$polkit_dir/com.tavolab.morvsvc.policy"
  has_file "$root$udev_dir/72-orvel-drm-without-device.rules"
  has_file "$root$program_dir/orvelctl"
  has_file "$root$program_dir/libmorvqv.so"
  has_file "$root$program_dir/dump_system_logs.sh"
  # The interface languages and colour schemes the program looks for beside it.
  local source
  for source in "$source_dir"/control_program_linux/translations/lang_*.ts; do
    source=$(basename "$source" .ts)
    has_file "$root$program_dir/translations/$source.qm"
  done
  for source in "$source_dir"/control_program_linux/skins/*.qss; do
    has_file "$root$program_dir/Skins/$(basename "$source")"
  done
  # The support request's module, which orvelctl loads from its own folder.
  has_file "$root$program_dir/liborvelctl_support.so"
  links_to "$root$prefix/bin/orvelctl" "$program_dir/orvelctl"
  local desktop=$root$prefix/share/applications/orvelctl.desktop
  has_file "$desktop"
  has_line "$desktop" "Exec=$prefix/bin/orvelctl"
  has_file "$root$prefix/share/doc/orvel-multiseat/copyright"
  has_file "$root$prefix/share/man/man1/orvelctl.1.gz"
  has_file "$root$prefix/share/man/man8/morvsvc.8.gz"
}

# cmake --install with a prefix of its own, into a root with the folders that
# a Debian system has. Undone as the README says, the install leaves that
# root as it was: the lintian override, which serves only the package, is
# not installed.
installed=$tmp/installed
mkdir -p "$installed/opt" "$installed/usr/local/bin" "$installed/usr/local/sbin" \
  "$installed/usr/local/share/man" "$installed$unit_dir" "$installed$dbus_dir" "$installed$polkit_dir" \
  "$installed$udev_dir"
install_tree() { (cd "$installed" && find . -printf '%M %p %l\n' | sort); }
system_tree=$(install_tree)
DESTDIR=$installed cmake --install "$build" --prefix /usr/local >/dev/null
check_root "$installed" /usr/local
[ ! -e "$installed/usr/local/share/lintian" ] || fail "cmake --install installed the lintian override"

# The unit's hardening, on the installed file: an exposure of 5.0 or below.
# systemd-analyze notes when it loaded units in /run/systemd, even offline:
# it runs over a /run of its own, so the machine's stays as it was.
unit=$installed$unit_dir/morvsvc.service
rating=$(unshare -m --propagation private sh -c \
  'mount -t tmpfs tmpfs /run && exec systemd-analyze security --offline=true --threshold=50 "$1"' sh "$unit") ||
  fail "systemd-analyze rates the unit above 5.0: $(tail -n 1 <<<"$rating")"
grep -q "Overall exposure level for morvsvc.service: [0-5]\.[0-9] " <<<"$rating" || fail "$(tail -n 1 <<<"$rating")"
echo "$(tail -n 1 <<<"$rating")"

sed "s|^|$installed|" "$build/install_manifest.txt" | xargs -d '\n' rm -f
rm -rf "$installed/opt/tavolabs"
rmdir --ignore-fail-on-non-empty "$installed"/usr/local/share/{applications,doc/orvel-multiseat,doc,man/man1,man/man8}
diff <(echo "$system_tree") <(install_tree) >&2 || fail "the README's uninstall left files of cmake --install (above)"

# The package. dpkg-shlibdeps takes long over sanitizer builds, and the
# libraries it finds are not what this test is about.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF >/dev/null
deb=$(ls "$tmp"/package/*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvel-multiseat ] || fail "package name"
version=$(field Version)
# The version the control program's window names ("version x64 1.0.8 Demo"),
# and a Debian revision that grows with every commit: apt upgrades a newer
# build instead of unpacking it over the same version.
[ "${version%-*}" = 1.0.8 ] || fail "package version $version, not the window's 1.0.8"
commits=$(git -C "$source_dir" rev-list --count HEAD 2>/dev/null || echo 1)
[ "${version#*-}" = "$commits" ] || fail "package version $version, not revision $commits (the commits so far)"
field Maintainer | grep -qE '^[^<]+ <[^@<>]+@[^@<>]+>$' || fail "maintainer without an address: $(field Maintainer)"
[ "$(field Description | sed -n '2,$p' | grep -c .)" -ge 3 ] || fail "no extended description"
# What the programs run: the bus, logind, polkit, pkexec, and for the
# support request's dump lspci, lsusb and zip; Qt's own translations.
depends=$(field Depends)
for package in dbus systemd polkitd pkexec pciutils usbutils zip qttranslations5-l10n; do
  grep -qE "(^|, )$package(,|$| )" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# A root shaped like an installed system, with dpkg's database of its own
# and, as on Debian, an /opt that no package owns.
root=$tmp/root
mkdir -p "$root/etc/systemd/system" "$root/var/lib/systemd" "$root/var/lib/dpkg/info" \
  "$root/var/lib/dpkg/updates" "$root/var/log" "$root/opt" "$root/etc/lightdm"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# Chrootless: the scripts run here, on the root that DPKG_ROOT names.
dpkg_root() {
  dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-script-chrootless --force-depends "$@" \
    >"$tmp/dpkg.out" 2>&1 || { cat "$tmp/dpkg.out" >&2; fail "dpkg $*"; }
}
# Everything below the root but dpkg's own records, with modes and owners.
listing() {
  (cd "$root" && find . \( -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -printf '%M %u:%g %p %l\n' | sort)
}
wants=$root/etc/systemd/system/multi-user.target.wants/morvsvc.service
before=$(listing)

dpkg_root -i "$deb"
check_root "$root" /usr
# Folders 0755, files 0644 and the programs 0755, all of them root's.
while read -r path; do
  [ "$path" = /. ] && continue
  want=-rw-r--r--
  case $path in
    /usr/sbin/morvsvc | "$program_dir/orvelctl" | "$program_dir/dump_system_logs.sh") want=-rwxr-xr-x ;;
    /usr/bin/orvelctl) want=lrwxrwxrwx ;;
  esac
  [ -d "$root$path" ] && [ ! -L "$root$path" ] && want=drwxr-xr-x
  got=$(stat -c '%A %U:%G' "$root$path")
  [ "$got" = "$want root:root" ] || fail "$path is $got, not $want root:root"
done < <(dpkg-query --admindir="$root/var/lib/dpkg" -L orvel-multiseat)
docs=$root/usr/share/doc/orvel-multiseat
head -n 1 "$docs/copyright" | grep -qF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "copyright is not machine-readable"
has_line "$docs/copyright" "License: GPL-2+"
[ "$(zcat "$docs/changelog.Debian.gz" | dpkg-parsechangelog -l- -S Version)" = "${version%-*}" ] ||
  fail "changelog.Debian.gz does not describe release ${version%-*}"
has_file "$root/usr/share/lintian/overrides/orvel-multiseat"
[ -L "$wants" ] || fail "a new install does not enable morvsvc"

# The administrator disables the service; an upgrade keeps it so.
systemctl --root="$root" --quiet disable morvsvc.service
dpkg_root -i "$deb"
[ ! -e "$wants" ] && [ ! -L "$wants" ] || fail "the upgrade enabled the disabled morvsvc again"

# The service's configuration with the workplaces' passwords, the control
# program's data folder, and the workplaces' automatic login in the drop-in
# folder the service made for LightDM.
mkdir -p "$root/etc/morvsvc" "$root/etc/tavolabs/orvelmultiseat/orvelmultiseat" "$root/etc/lightdm/lightdm.conf.d"
echo '{"Terminals":[{"index":1,"DefaultPassword":"s3cret"}]}' >"$root/etc/morvsvc/morvqv_settings.json"
touch "$root/etc/tavolabs/orvelmultiseat/orvelmultiseat/orvelmultiseat.ini"
printf '[Seat:seat0]\nautologin-user=alice\n' >"$root/etc/lightdm/lightdm.conf.d/60-morvsvc-seats.conf"
dpkg_root -r orvel-multiseat
[ ! -e "$root$program_dir" ] || fail "remove left $program_dir"
has_file "$root/etc/morvsvc/morvqv_settings.json"
has_file "$root/etc/lightdm/lightdm.conf.d/60-morvsvc-seats.conf"
# A unit left masked would refuse "systemctl enable" after cmake --install.
[ "$(readlink "$root/etc/systemd/system/morvsvc.service")" != /dev/null ] ||
  fail "remove left morvsvc.service masked"
# A reinstall keeps the administrator's disable too.
dpkg_root -i "$deb"
[ ! -e "$wants" ] && [ ! -L "$wants" ] || fail "the reinstall enabled the disabled morvsvc again"
dpkg_root -P orvel-multiseat
diff <(echo "$before") <(listing) >&2 || fail "install, remove, reinstall and purge changed the root (above)"

# Purge after a fresh install (enabled again, as purge forgot the choice)
# leaves the maker's other programs' data and the administrator's own
# LightDM drop-ins alone.
mkdir -p "$root/etc/tavolabs/other" "$root/etc/lightdm/lightdm.conf.d"
touch "$root/etc/tavolabs/other/settings" "$root/etc/lightdm/lightdm.conf.d/50-own.conf"
before=$(listing)
dpkg_root -i "$deb"
[ -L "$wants" ] || fail "an install after purge does not enable morvsvc"
dpkg_root -P orvel-multiseat
diff <(echo "$before") <(listing) >&2 || fail "purge changed the root (above)"
echo "installed, packaged, upgraded, removed and purged as expected"
