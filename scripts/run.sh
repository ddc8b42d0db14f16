#!/usr/bin/env bash
# Runs the program on the bundled demo of the web application: installs what
# is needed, builds the demo preset, starts the demo server on
# https://app.localhost:8443/ and opens the window. Without a display it runs
# under Xvfb, saves a screenshot once the page has loaded, says where, and
# closes the window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh --no-windows --no-browser

# The certificate must exist before the build, which names it.
python3 demo/server.py --make-cert
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" --target zentario-ai
program="$root/build/demo/src/app/zentario-ai"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

ready="$work/ready"
python3 demo/server.py --ready-file "$ready" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 300); do
  if python3 - <<'PY' 2>/dev/null; then break; fi
import socket; socket.create_connection(("127.0.0.1", 8443), timeout=0.2).close()
PY
  sleep 0.1
done

if [ -n "${DISPLAY:-}" ]; then
  echo "run: opening the window on $DISPLAY (close it to end)"
  exec "$program"
fi

# No display: a virtual one with a window manager, so the window gets its frame.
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

shot="$root/build/demo/screenshot.png"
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
