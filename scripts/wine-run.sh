#!/usr/bin/env bash
# Runs one Windows program under Wine and returns its exit status (Wine's
# command gives only the status's low byte: 0xC0000409 comes back as 9).
# CTest uses it as the cross-compiling emulator:
#   wine-run.sh [--prefix PREFIX] program.exe [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${WINEPREFIX:-$(dirname "$here")/build/windows/wine-prefix}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Tests run without a display, so that no dialog can wait for a click; a test
# that needs one starts its own X server and names it here.
if [ -n "${ZENTARIO_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$ZENTARIO_WINE_DISPLAY
else
  unset DISPLAY
fi
"$here/wine-session.sh" start "$WINEPREFIX"
exec wine "$@"
