#!/usr/bin/env bash
# Runs the program on the bundled demo of the web application: installs what
# is needed, builds the demo preset, starts the demo server on
# https://app.localhost:8443/ and opens the window. Without a display it runs
# under Xvfb, saves a screenshot once the page has loaded, says where, and
# closes the window. However the window ends, the demo server stops and its
# temporary files go (scripts/demo-server.sh); a port already taken ends the
# script at once with a message and status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
port=8443

scripts/install-deps.sh --no-windows --no-browser

# The certificate must exist before the build, which names it.
python3 demo/server.py --make-cert
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" --target zentario-ai
program="$root/build/demo/src/app/zentario-ai"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: opening the window on ${WAYLAND_DISPLAY:-$DISPLAY} (close it to end)"
  exec scripts/demo-server.sh "$port" "$program"
fi
exec scripts/demo-server.sh "$port" scripts/demo-screenshot.sh "$program" "$root/build/demo/screenshot.png"
