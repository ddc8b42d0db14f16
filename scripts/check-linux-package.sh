#!/usr/bin/env bash
# Builds the .deb from a release build and checks it the way a user meets it:
# the desktop entry and AppStream metadata validate, the package installs with
# apt-get, the installed program opens its window, and removing the package
# leaves none of its files behind. Needs root (it installs the package).
# Usage: scripts/check-linux-package.sh [build folder]   (default build/linux-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux-release}

if [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset linux-release -DBUILD_TESTING=OFF >/dev/null; fi
cmake --build "$build" --target zentario-ai
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/zentario-ai_*.deb | head -1)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"

app_id=$(sed -n 's/^ZENTARIO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
desktop-file-validate "$build/packaging/$app_id.desktop"
appstreamcli validate --no-net --explain "$build/packaging/$app_id.metainfo.xml"

echo "depends: $(dpkg-deb -f "$deb" Depends)"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$deb" >/dev/null
files=$(dpkg -L zentario-ai | while read -r f; do [ -f "$f" ] && echo "$f"; done)
test -x /usr/bin/zentario-ai
test -f "/usr/share/applications/$app_id.desktop"

# The installed program shows its window (its production address is not
# reachable from here; the window appears all the same).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
window_found=0
XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
  bash -c 'zentario-ai & pid=$!
           if timeout 60 xdotool search --sync --name "^ZENTARIO AI$" >/dev/null; then found=0; else found=1; fi
           kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit $found' && window_found=1
if [ "$window_found" != 1 ]; then echo "the installed program showed no window" >&2; exit 1; fi
echo "installed program showed its window"

apt-get remove -y -qq zentario-ai >/dev/null
left=0
for f in $files; do
  if [ -e "$f" ]; then echo "left behind: $f" >&2; left=1; fi
done
if dpkg-query -W -f='${Status}' zentario-ai 2>/dev/null | grep -q installed; then
  echo "package still installed" >&2; left=1
fi
[ "$left" = 0 ] && echo "package removed without leftovers"
exit $left
