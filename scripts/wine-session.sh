#!/usr/bin/env bash
# Keeps one Wine session alive for a test run, so that each Windows test starts
# in a fraction of a second and no Wine background process holds CTest's
# output pipe open.
#   wine-session.sh start [PREFIX]   create the prefix once, start the server
#   wine-session.sh stop  [PREFIX]   end the server and every process in it
# PREFIX defaults to $WINEPREFIX, else the windows preset's, build/windows/wine-prefix
# (the one its tests use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
export WINEPREFIX=${2:-${WINEPREFIX:-$root/build/windows/wine-prefix}}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and asking for them opens dialogs.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# fd 9 holds the lock: no Wine process may keep it.
quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

start() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.zentario-ready" ]; then
    quiet wineserver -p || true
    quiet wine wineboot --init
    # An unhandled exception must end the test, not wait in a crash dialog.
    quiet wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    touch "$WINEPREFIX/.zentario-ready"
  fi
  # Exit status 0: this call started the server (2: one was running), so the
  # prefix's system processes need starting too.
  local status=0
  quiet wineserver -p || status=$?
  if [ "$status" = 0 ]; then quiet wine wineboot; fi
}

stop() {
  if [ -d "$WINEPREFIX" ]; then quiet wineserver -k || true; fi
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop [PREFIX]" >&2; exit 2 ;;
esac
