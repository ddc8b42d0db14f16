#!/usr/bin/env bash
# Runs one Windows test program under Wine on an X server of its own, in a
# Wine session of its own prefix, started for this run and ended after it: a
# session's display is fixed when the session starts, and the other Windows
# tests run without one. The screen holds the first start's 1280 x 820 client
# area with its frame (a smaller one fits the window to itself).
#   run-on-display.sh PREFIX program.exe [arguments...]
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
export ZENTARIO_SCRIPTS=$scripts
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
  prefix=$1
  shift
  export ZENTARIO_WINE_DISPLAY=$DISPLAY
  status=0
  "$ZENTARIO_SCRIPTS/wine-run.sh" --prefix "$prefix" "$@" || status=$?
  "$ZENTARIO_SCRIPTS/wine-session.sh" stop "$prefix"
  exit "$status"' run-on-display "$@"
