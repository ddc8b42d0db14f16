#!/usr/bin/env bash
# Builds and runs every test: the Linux build (unit, page-script, real window,
# D-Bus), the same under AddressSanitizer + UBSan, and the Windows cross build
# under Wine. Everything it needs is installed first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
status=0
run_preset() {
  local preset=$1
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: test"
  if ! ctest --preset "$preset" -j "$jobs" --timeout 600; then status=1; fi
}

run_preset linux
run_preset linux-asan
scripts/wine-session.sh start
run_preset windows
scripts/wine-session.sh stop
exit $status
