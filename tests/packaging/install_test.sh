#!/usr/bin/env bash
# The install and the Debian package, each unpacked into a throwaway root:
# every file where the system reads it, the paths inside the files following
# the prefix of the install, the link on PATH, the maintainer scripts, and the
# hardening of the service's unit as systemd rates it.
#
#   install_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2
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
program_dir=$(cached ORVELCTL_INSTALL_DIR)
# The system's own folders, not folders below the install prefix.
[ "$dbus_dir" = "$(pkg-config --variable=datadir dbus-1)/dbus-1/system.d" ] || fail "bus policy folder $dbus_dir"
[ "$polkit_dir" = "$(pkg-config --variable=policydir polkit-gobject-1)" ] || fail "polkit folder $polkit_dir"
[ "$unit_dir" = "$(pkg-config --variable=systemdsystemunitdir systemd)" ] || fail "unit folder $unit_dir"

# check_root ROOT PREFIX: what an install with that prefix put below ROOT.
check_root() {
  local root=$1 prefix=$2
  has_file "$root$prefix/sbin/morvsvc"
  has_file "$root$unit_dir/morvsvc.service"
  has_line "$root$unit_dir/morvsvc.service" "ExecStart=$prefix/sbin/morvsvc"
  has_line "$root$unit_dir/morvsvc.service" "#Environment=MORVSVC_ADMIN_GROUP=sudo"
  has_file "$root$dbus_dir/com.tavolab.morvsvc.conf"
  has_file "$root$polkit_dir/com.tavolab.morvsvc.policy"
  has_file "$root$program_dir/orvelctl"
  has_file "$root$program_dir/libmorvqv.so"
  # The support request's module, which orvelctl loads from its own folder.
  has_file "$root$program_dir/liborvelctl_support.so"
  # orvelctl runs it as root through pkexec: root's alone to change.
  local dump=$root$program_dir/dump_system_logs.sh
  has_file "$dump"
  [ -x "$dump" ] || fail "$dump is not executable"
  [ -z "$(find "$dump" -perm /022)" ] || fail "$dump is writable by group or others"
  links_to "$root$prefix/bin/orvelctl" "$program_dir/orvelctl"
  local desktop=$root$prefix/share/applications/orvelctl.desktop
  has_file "$desktop"
  has_line "$desktop" "Exec=$prefix/bin/orvelctl"
  has_line "$desktop" "Categories=System;Settings;"
}

# cmake --install with a prefix of its own.
DESTDIR=$tmp/installed cmake --install "$build" --prefix /usr/local >/dev/null
check_root "$tmp/installed" /usr/local

# The unit's hardening, on the installed file: an exposure of 5.0 or below.
unit=$tmp/installed$unit_dir/morvsvc.service
rating=$(systemd-analyze security --offline=true --threshold=50 "$unit") ||
  fail "systemd-analyze rates the unit above 5.0: $(tail -n 1 <<<"$rating")"
grep -q "Overall exposure level for morvsvc.service: [0-5]\.[0-9] " <<<"$rating" || fail "$(tail -n 1 <<<"$rating")"
echo "$(tail -n 1 <<<"$rating")"

# The package. dpkg-shlibdeps takes long over sanitizer builds, and the
# dependencies it finds are not what this test is about.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF >/dev/null
deb=$(ls "$tmp"/package/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = orvel-multiseat ] || fail "package name"
dpkg-deb -f "$deb" Depends | grep -q dbus || fail "no dependency on dbus"
dpkg-deb -f "$deb" Depends | grep -qw 'pkexec' || fail "no dependency on pkexec"
dpkg-deb -f "$deb" Depends | grep -qw 'zip' || fail "no dependency on zip"
dpkg-deb -x "$deb" "$tmp/root"
check_root "$tmp/root" /usr
dpkg-deb -e "$deb" "$tmp/control"
for script in postinst prerm postrm; do
  [ -x "$tmp/control/$script" ] || fail "$script missing or not executable"
  sh -n "$tmp/control/$script" || fail "$script is not valid sh"
done
grep -q "systemctl daemon-reload" "$tmp/control/postinst" || fail "postinst does not reload systemd"
grep -q "ReloadConfig" "$tmp/control/postinst" || fail "postinst does not reload the bus"
grep -q "systemctl enable morvsvc.service" "$tmp/control/postinst" || fail "postinst does not enable morvsvc"
grep -q "systemctl disable morvsvc.service" "$tmp/control/prerm" || fail "prerm does not disable morvsvc"
echo "installed and packaged as expected"
