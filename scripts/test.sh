#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every
# test; the service's and the engine's tests run once more under
# ThreadSanitizer, the Debian package is built and checked, and the engine's
# hot-plug cycles run under valgrind. The first stage that fails ends the run;
# a warning fails the build it comes from.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_require_root
trap orvel_hand_back EXIT
orvel_install_deps
build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build-asan}
orvel_build "$build" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON -DORVEL_WERROR=ON
(cd "$build" && ctest --output-on-failure --timeout 300 -j "$(nproc)")

# The service answers its bus and logind on two threads, and the engine's
# first udev pass runs beside its caller: their tests run once more under
# ThreadSanitizer.
tsan=${ORVEL_TSAN_BUILD_DIR:-$ORVEL_TOP/build-tsan}
cmake -S "$ORVEL_TOP" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_TSAN=ON -DORVEL_WERROR=ON >/dev/null
cmake --build "$tsan" --target service_test_programs engine_test_programs
(cd "$tsan" && ctest --output-on-failure --timeout 300 -j "$(nproc)" -R '^(service|engine)_')

# The Debian package as it ships: a release build of the package's own
# targets alone (no tests), then Debian's checks on it: lintian, whose errors
# and warnings fail the run (the package carries its overrides for /opt), and
# desktop-file-validate on its menu entry, whose hints fail it too.
release=${ORVEL_RELEASE_BUILD_DIR:-$ORVEL_TOP/build-release}
orvel_build "$release" -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_WERROR=ON
rm -f "$release"/*.deb
(cd "$release" && cpack -G DEB >/dev/null)
deb=$(ls "$release"/*.deb)
echo "lintian $(basename "$deb"):"
# lintian leaves a cache file in TMPDIR: it gets a folder that goes after it.
lintian_tmp=$(mktemp -d)
status=0
TMPDIR=$lintian_tmp lintian --fail-on error,warning "$deb" || status=$?
rm -rf "$lintian_tmp"
[ "$status" -eq 0 ] || exit "$status"
entry=$(mktemp -d)
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$entry" ./usr/share/applications/orvelctl.desktop
verdict=$(desktop-file-validate "$entry/usr/share/applications/orvelctl.desktop" 2>&1) || true
rm -rf "$entry"
[ -z "$verdict" ] || { echo "$verdict" >&2; exit 1; }

# Hot-plug cycles under valgrind, which needs a build without sanitizers,
# and the tests whose timing matters there too (label "plain").
plain=${ORVEL_VALGRIND_BUILD_DIR:-$ORVEL_TOP/build-valgrind}
cmake -S "$ORVEL_TOP" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_WERROR=ON >/dev/null
cmake --build "$plain" --target engine_hotplug_test engine_exports_test logind_standin polkit_standin systemd1_standin
cd "$plain"
ctest --output-on-failure --timeout 600 -L 'valgrind|plain'
