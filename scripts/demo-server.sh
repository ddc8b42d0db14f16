#!/usr/bin/env bash
# Runs COMMAND while the demo server (demo/server.py) serves on PORT, and
# cleans up after both: once the server listens, COMMAND runs (with
# DEMO_READY_FILE, the file the server writes a line to when the demo page
# reports it has loaded, and DEMO_SERVER_PID in its environment); when
# COMMAND ends, or this script is interrupted or terminated, the server is
# stopped and the temporary folder of its files removed. A port already
# taken, or a server that ends or does not listen within DEMO_SERVER_WAIT
# seconds (30), ends the script at once with a message naming the port.
# Exit status: COMMAND's, or 1 when the server did not come up.
# Usage: scripts/demo-server.sh PORT COMMAND [ARGUMENT...]
# DEMO_SERVER names another server command for tests (it gets --port and
# --ready-file and prints "demo: serving ..." once it listens).
set -uo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -lt 2 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 PORT COMMAND [ARGUMENT...]" >&2
  exit 2
fi
port=$1
shift
wait_seconds=${DEMO_SERVER_WAIT:-30}
read -r -a server_command <<<"${DEMO_SERVER:-python3 demo/server.py}"

work=$(mktemp -d "${TMPDIR:-/tmp}/zentario-demo.XXXXXX")
server=""
child=""
cleanup() {
  trap - EXIT INT TERM HUP
  for pid in $child $server; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
# A signal ends COMMAND and the server too, with the shell's usual status.
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 129' HUP

"${server_command[@]}" --port "$port" --ready-file "$work/ready" >"$work/server.out" 2>"$work/server.log" &
server=$!

# Up once it says it is serving: a connection alone could reach another
# program that has the port.
listening=0
for _ in $(seq $((wait_seconds * 10))); do
  if grep -q "^demo: serving" "$work/server.out" 2>/dev/null; then listening=1; break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ "$listening" != 1 ]; then
  if grep -q "Address already in use" "$work/server.log" 2>/dev/null; then
    echo "demo-server: port $port is already taken by another program; stop it and run again" >&2
  elif ! kill -0 "$server" 2>/dev/null; then
    status=0
    wait "$server" || status=$?
    echo "demo-server: the demo server on port $port ended (status $status) before it listened:" >&2
    tail -n 5 "$work/server.log" >&2
  else
    echo "demo-server: the demo server did not listen on port $port within $wait_seconds s" >&2
  fi
  exit 1
fi
sed -n "s/^demo: /demo-server: /p" "$work/server.out"

DEMO_READY_FILE="$work/ready" DEMO_SERVER_PID=$server "$@" &
child=$!
status=0
wait "$child" || status=$?
child=""
exit $status
