#!/usr/bin/env bash
# Builds and runs every test: the Linux release build (unit, page scripts in
# Chromium, the real window under Xvfb, D-Bus notifications) and its .deb,
# the same under AddressSanitizer + UBSan, and the Windows cross build under
# Wine with its packages. Everything it needs is installed first. The last
# line sums up every test run, in CTest's words.
# Usage: scripts/test.sh [linux-release] [linux-asan] [windows]
#   names the parts to run (in this order); none runs all three, as CI does.
set -uo pipefail
cd "$(dirname "$0")/.."

all_parts=(linux-release linux-asan windows)
declare -A wanted=()
for part in "$@"; do
  case "$part" in
    linux-release | linux-asan | windows) wanted[$part]=1 ;;
    *)
      echo "usage: $0 [linux-release] [linux-asan] [windows]   (none: all three)" >&2
      exit 2
      ;;
  esac
done
if [ "$#" = 0 ]; then for part in "${all_parts[@]}"; do wanted[$part]=1; done; fi

# The Linux parts alone need neither Wine nor the cross compiler.
if [ -n "${wanted[windows]:-}" ]; then
  scripts/install-deps.sh || exit 1
else
  scripts/install-deps.sh --no-windows || exit 1
fi

jobs=$(nproc)
status=0
passed=0
total=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

count() {  # adds a CTest summary ("N% tests passed, F tests failed out of T") to the totals
  local line failed out_of
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -1)
  [ -n "$line" ] || return 0
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  out_of=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  total=$((total + out_of))
  passed=$((passed + out_of - failed))
}

run_preset() {
  local preset=$1
  shift
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    echo "=== $preset: BUILD FAILED"
    status=1
    return 1
  fi
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$jobs" --timeout 900 "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  count
}

step() {  # a check outside CTest, counted as one test
  local name=$1
  shift
  echo "=== $name"
  total=$((total + 1))
  if "$@"; then passed=$((passed + 1)); else echo "=== $name: FAILED"; status=1; fi
}

if [ -n "${wanted[linux-release]:-}" ] && run_preset linux-release; then
  step "Linux package" scripts/check-linux-package.sh build/linux-release
fi
if [ -n "${wanted[linux-asan]:-}" ]; then run_preset linux-asan; fi
if [ -n "${wanted[windows]:-}" ]; then
  scripts/wine-session.sh start
  if run_preset windows; then
    step "Windows packages" scripts/check-windows-package.sh build/windows
  fi
  scripts/wine-session.sh stop
fi

failed=$((total - passed))
percent=100
if [ "$total" -gt 0 ]; then percent=$((passed * 100 / total)); fi
echo
echo "${percent}% tests passed, ${failed} tests failed out of ${total}"
exit $status
