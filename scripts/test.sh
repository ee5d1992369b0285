#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every
# test; the service's tests run once more under ThreadSanitizer.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_install_deps
build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build-asan}
orvel_build "$build" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON
(cd "$build" && ctest --output-on-failure --timeout 300 -j "$(nproc)")

# The service is the one deliverable with threads of its own: its tests run
# once more under ThreadSanitizer.
tsan=${ORVEL_TSAN_BUILD_DIR:-$ORVEL_TOP/build-tsan}
cmake -S "$ORVEL_TOP" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_TSAN=ON >/dev/null
cmake --build "$tsan" --target service_test_programs
cd "$tsan"
ctest --output-on-failure --timeout 300 -j "$(nproc)" -R '^service_'
