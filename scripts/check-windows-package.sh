#!/usr/bin/env bash
# Builds the Windows packages and checks them under Wine the way a user meets
# them: without WebView2Loader.dll the packages refuse to build, saying why;
# with it, the portable .zip holds the stripped program, the loader and the
# read-me; the installer installs silently for the current user, leaves a
# Start-menu shortcut, the installed program starts with the loader beside
# it; the silent uninstall removes what it installed.
# The loader is the one the build folder names (ZENTARIO_WEBVIEW2_LOADER), or
# else the engine double's stand-in built by the tests (Microsoft's is not in
# this repository); with the stand-in the installed program opens its window,
# with Microsoft's it shows the runtime-missing dialog (Wine has no runtime).
# Usage: scripts/check-windows-package.sh [build folder]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/windows}
export WINEPREFIX=${WINEPREFIX:-$root/$build/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
scripts/wine-session.sh start "$WINEPREFIX"

configured=$(sed -n 's/^ZENTARIO_WEBVIEW2_LOADER:FILEPATH=//p' "$build/CMakeCache.txt")
set_loader() { cmake -S . -B "$build" "-DZENTARIO_WEBVIEW2_LOADER=$1" >/dev/null; }
trap 'set_loader "$configured"' EXIT

# Without the loader: both packages fail and name what is missing.
set_loader ""
cmake --build "$build" --target zentario-ai-stripped >/dev/null
if output=$(cmake --build "$build" --target windows-installer 2>&1); then
  echo "the installer was built without WebView2Loader.dll" >&2
  exit 1
fi
grep -q "ZENTARIO_WEBVIEW2_LOADER" <<<"$output" || { echo "$output" >&2; exit 1; }
if output=$(cd "$build" && cpack -G ZIP 2>&1); then
  echo "the zip was built without WebView2Loader.dll" >&2
  exit 1
fi
grep -q "ZENTARIO_WEBVIEW2_LOADER" <<<"$output" || { echo "$output" >&2; exit 1; }
echo "without WebView2Loader.dll both packages refuse to build"

loader=$configured
stand_in=0
if [ -z "$loader" ]; then
  cmake --build "$build" --target fake_webview2_loader >/dev/null
  loader=$root/$build/tests/windows/engine_double/WebView2Loader.dll
  stand_in=1
fi
set_loader "$loader"
cmake --build "$build" --target zentario-ai-stripped windows-installer
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls -t "$build"/zentario-ai-*-windows-x64.zip | head -1)
installer=$(ls -t "$build"/zentario-ai-*-setup.exe | head -1)
echo "portable: $zip ($(du -k "$zip" | cut -f1) KiB)"
echo "installer: $installer ($(du -k "$installer" | cut -f1) KiB)"
listing=$(unzip -l "$zip")
grep -q " zentario-ai.exe$" <<<"$listing"
grep -q " README.txt$" <<<"$listing"
unzip -p "$zip" WebView2Loader.dll | cmp -s - "$loader" ||
  { echo "the zip does not carry $loader as WebView2Loader.dll" >&2; exit 1; }
# Shipped without symbols (the build's own copy keeps them).
symbols=$(unzip -p "$zip" zentario-ai.exe >"$build/package/from-zip.exe" &&
  x86_64-w64-mingw32-nm "$build/package/from-zip.exe" 2>&1 || true)
rm -f "$build/package/from-zip.exe"
grep -q "no symbols" <<<"$symbols" || { echo "the zip's program is not stripped" >&2; exit 1; }
echo "the zip holds the stripped program, WebView2Loader.dll and the read-me"

# The program as shipped is hardened: ASLR with a 64-bit address space
# (HIGH_ENTROPY_VA, DYNAMIC_BASE), DEP (NX_COMPAT), no section both writable
# and executable, and the stack protector's check linked in (libssp).
unzip -p "$zip" zentario-ai.exe >"$build/package/from-zip.exe"
headers=$(x86_64-w64-mingw32-objdump -p "$build/package/from-zip.exe")
sections=$(x86_64-w64-mingw32-objdump -h "$build/package/from-zip.exe")
rm -f "$build/package/from-zip.exe"
characteristics=$(awk '/^DllCharacteristics/ {print; on = 1; next} on && /^\t\t/ {print; next} {on = 0}' <<<"$headers")
echo "$characteristics"
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  grep -qw "$flag" <<<"$characteristics" || { echo "the program lacks $flag" >&2; exit 1; }
done
# objdump -h: a line per section, its flags on the next; a section is
# writable when it is not READONLY.
section_flags=$(awk '/^ *[0-9]+ / {name = $2; next} name != "" {sub(/^ +/, ""); print name ": " $0; name = ""}' <<<"$sections")
echo "$section_flags"
if grep "CODE" <<<"$section_flags" | grep -qv "READONLY"; then
  echo "the program has a section that is both writable and executable" >&2
  exit 1
fi
# Read whole before looking: grep -q would stop nm early, and pipefail take
# nm's broken pipe for a missing symbol.
symbols=$(x86_64-w64-mingw32-nm "$build/src/app/zentario-ai.exe")
grep -q " T __stack_chk_fail$" <<<"$symbols" ||
  { echo "the program has no stack protector (__stack_chk_fail)" >&2; exit 1; }
echo "the program is hardened: ASLR with high entropy, DEP, no writable code, stack protector"

windows_path() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
install_dir=$(unix_path "$(windows_path '%LOCALAPPDATA%')\\Programs\\ZENTARIO AI")
shortcut=$(unix_path "$(windows_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\ZENTARIO AI.lnk")

wine "$installer" /S </dev/null >/dev/null 2>&1
test -f "$install_dir/zentario-ai.exe" || { echo "not installed at $install_dir" >&2; exit 1; }
test -f "$install_dir/uninstall.exe"
cmp -s "$install_dir/WebView2Loader.dll" "$loader" ||
  { echo "WebView2Loader.dll not installed beside the program" >&2; exit 1; }
test -f "$shortcut" || { echo "no Start-menu shortcut at $shortcut" >&2; exit 1; }
if iconv -f UTF-16LE -t UTF-8 <"$shortcut" 2>/dev/null | grep -aq "ai.zentario.desktop"; then
  echo "shortcut carries the AppUserModelID"
else
  echo "note: this Wine does not store the shortcut's AppUserModelID (Windows does)"
fi

# The installed program starts and loads the loader beside it: the stand-in
# opens the window (closed as a user would), Microsoft's loader finds no
# runtime and the program shows its dialog, which Return dismisses. The
# session's Wine server has no display, so this runs in a server of its own
# started on the virtual one.
scripts/wine-session.sh stop "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  wine "$0/zentario-ai.exe" </dev/null >/dev/null 2>&1 & pid=$!
  if [ "$1" = 1 ]; then
    if ! timeout 120 xdotool search --sync --name "^ZENTARIO AI$" >/dev/null; then kill $pid; exit 1; fi
    wine taskkill /im zentario-ai.exe >/dev/null 2>&1
  else
    if ! timeout 120 xdotool search --sync --name "^Error$" >/dev/null; then kill $pid; exit 1; fi
    sleep 1; xdotool key Return
  fi
  # Closed, the program ends with status 0; after the dialog, with its fatal ending.
  for _ in $(seq 60); do
    if ! kill -0 $pid 2>/dev/null; then
      status=0; wait $pid || status=$?
      if [ "$1" = 1 ]; then exit $status; else exit 0; fi
    fi
    sleep 1
  done
  kill $pid; exit 1' "$install_dir" "$stand_in"
if [ "$stand_in" = 1 ]; then
  echo "installed program started with the loader beside it and opened its window"
else
  echo "installed program started and showed the runtime-missing dialog"
fi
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
