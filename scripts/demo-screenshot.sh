#!/usr/bin/env bash
# Shows PROGRAM on a virtual display (Xvfb with openbox, so the window gets
# its frame), waits until the demo page reports it has loaded (a line in
# $DEMO_READY_FILE, see scripts/demo-server.sh), saves the screen to SHOT and
# closes the window as a user would. Xvfb, openbox and the program end with
# the script, however it ends.
# Usage: DEMO_READY_FILE=... scripts/demo-screenshot.sh PROGRAM SHOT
set -euo pipefail
program=$1
shot=$2
ready=${DEMO_READY_FILE:?the demo server names the ready file}

work=$(mktemp -d "${TMPDIR:-/tmp}/zentario-display.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q '^[0-9]' "$work/display" || { echo "run: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)

"$program" &
program_pid=$!
pids+=($program_pid)
echo "run: started the program on the virtual display $DISPLAY, waiting for the page"
for _ in $(seq 900); do
  [ -s "$ready" ] && break
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid" || true
    echo "run: the program ended before the page loaded" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$ready" ] || echo "run: the page did not report it had loaded; taking the screenshot anyway" >&2
sleep 1  # let the answers paint

import -window root "$shot"
echo "run: screenshot of the window saved to $shot"

# Close the window the way a user would; the program then ends with status 0.
if window=$(xdotool search --name '^ZENTARIO AI$' 2>/dev/null | head -n 1) && [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null || true
fi
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  kill "$program_pid"
  echo "run: the window did not close; ended the program"
else
  status=0
  wait "$program_pid" || status=$?
  echo "run: the window was closed; the program ended with status $status"
fi
