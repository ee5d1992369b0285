#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_install_deps
build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build-asan}
orvel_build "$build" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
