#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
set -euo pipefail
source "$(dirname "$0")/common.sh"
orvel_install_deps
build=${ORVEL_BUILD_DIR:-$ORVEL_TOP/build}
orvel_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "Built in $build. The demo grows with the service; nothing to show yet."
