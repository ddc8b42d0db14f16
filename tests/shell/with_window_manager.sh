#!/bin/sh
# Runs the command with openbox managing the display, once openbox has taken
# it (maximising needs a window manager): a bounded wait for the manager's
# mark on the root window, not a fixed pause.
openbox --sm-disable >/dev/null 2>&1 &
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 1200 ]; then
    echo "the window manager did not start" >&2
    exit 1
  fi
  sleep 0.1
done
exec "$@"
