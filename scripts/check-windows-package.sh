#!/usr/bin/env bash
# Builds the Windows packages and checks them under Wine the way a user meets
# them: the portable .zip holds the program and its read-me; the installer
# installs silently for the current user, leaves a Start-menu shortcut, the
# installed program starts (and, as Wine has no WebView2 runtime, shows the
# runtime-missing dialog); the silent uninstall removes what it installed.
# Usage: scripts/check-windows-package.sh [build folder]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/windows}
export WINEPREFIX=${WINEPREFIX:-$root/$build/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
scripts/wine-session.sh start "$WINEPREFIX"

cmake --build "$build" --target zentario-ai windows-installer
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls -t "$build"/zentario-ai-*-windows-x64.zip | head -1)
installer=$(ls -t "$build"/zentario-ai-*-setup.exe | head -1)
echo "portable: $zip ($(du -k "$zip" | cut -f1) KiB)"
echo "installer: $installer ($(du -k "$installer" | cut -f1) KiB)"
listing=$(unzip -l "$zip")
grep -q " zentario-ai.exe$" <<<"$listing"
grep -q " README.txt$" <<<"$listing"

windows_path() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
install_dir=$(unix_path "$(windows_path '%LOCALAPPDATA%')\\Programs\\ZENTARIO AI")
shortcut=$(unix_path "$(windows_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\ZENTARIO AI.lnk")

wine "$installer" /S </dev/null >/dev/null 2>&1
test -f "$install_dir/zentario-ai.exe" || { echo "not installed at $install_dir" >&2; exit 1; }
test -f "$install_dir/uninstall.exe"
test -f "$shortcut" || { echo "no Start-menu shortcut at $shortcut" >&2; exit 1; }
if iconv -f UTF-16LE -t UTF-8 <"$shortcut" 2>/dev/null | grep -aq "ai.zentario.desktop"; then
  echo "shortcut carries the AppUserModelID"
else
  echo "note: this Wine does not store the shortcut's AppUserModelID (Windows does)"
fi

# The installed program starts: without WebView2 it shows its dialog, which
# Return dismisses, and ends. The session's Wine server has no display, so
# this runs in a server of its own started on the virtual one.
scripts/wine-session.sh stop "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  wine "$0/zentario-ai.exe" </dev/null >/dev/null 2>&1 & pid=$!
  if ! timeout 120 xdotool search --sync --name "^Error$" >/dev/null; then kill $pid; exit 1; fi
  sleep 1; xdotool key Return
  for _ in $(seq 60); do kill -0 $pid 2>/dev/null || exit 0; sleep 1; done
  kill $pid; exit 1' "$install_dir"
echo "installed program started and showed the runtime-missing dialog"
wineserver -k 2>/dev/null || true
scripts/wine-session.sh start "$WINEPREFIX"

wine "$install_dir/uninstall.exe" /S </dev/null >/dev/null 2>&1
# The uninstaller runs from a copy of itself and returns at once.
for _ in $(seq 60); do
  [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ] && break
  sleep 1
done
if [ -e "$install_dir" ] || [ -e "$shortcut" ]; then
  echo "left behind after uninstall: $(ls -A "$install_dir" 2>/dev/null) $shortcut" >&2
  exit 1
fi
echo "uninstalled without leftovers"
