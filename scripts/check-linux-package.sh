#!/usr/bin/env bash
# Builds the .deb from a release build and checks it the way a packager and a
# user meet it: the program is hardened as Debian builds its own packages
# (hardening-check), lintian finds no error, the desktop entry and AppStream
# metadata validate, the package installs with apt-get, the installed program
# answers --version and opens its window, and removing the package leaves
# none of its files behind. Needs root (it installs the package).
# Usage: scripts/check-linux-package.sh [build folder]   (default build/linux-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux-release}

if [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset linux-release -DBUILD_TESTING=OFF >/dev/null; fi
cmake --build "$build" --target zentario-ai zentario-ai-package-docs
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/zentario-ai_*.deb | head -1)
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB; installed $(dpkg-deb -f "$deb" Installed-Size) KiB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
echo "recommends: $(dpkg-deb -f "$deb" Recommends)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*" >&2; status=1; }

# The program as packaged (stripped): every hardening feature present.
dpkg-deb -x "$deb" "$work/unpacked"
# Control flow protection is compiled in (-fcf-protection: an endbr64 at
# every function a pointer may reach), but no program linked on Debian 12
# can carry the IBT/SHSTK property hardening-check looks for: glibc's start
# files (Scrt1.o, crti.o, crtn.o) lack it, and the linker keeps it only when
# every input has it (/usr/bin/ls shows the same). So that line is read from
# the code instead: a program built without the option has only the few
# endbr64 of GCC's own start files.
echo "--- hardening-check"
program="$work/unpacked/usr/bin/zentario-ai"
if ! hardening-check --nocfprotection "$program"; then
  fail "hardening-check found a feature missing"
fi
landing_pads=$(objdump -d --no-show-raw-insn "$program" | grep -c endbr64 || true)
echo " Control flow protection instructions (endbr64): $landing_pads"
[ "$landing_pads" -gt 100 ] || fail "the program is not built with -fcf-protection"

# lintian's errors fail; its warnings and notes are listed (README.md says
# which remain and why).
echo "--- lintian"
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" || fail "lintian reported errors"

app_id=$(sed -n 's/^ZENTARIO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
echo "--- desktop entry and AppStream metadata"
# SingleMainWindow is a key of freedesktop.org's desktop entry format 1.5, which
# desktop-file-validate learnt in 0.27; Debian 12 has 0.26, whose one
# complaint about it is not a fault of the entry.
validation=$(desktop-file-validate "$build/packaging/$app_id.desktop" 2>&1 || true)
validation=$(grep -v 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$validation" || true)
if grep -q "error:" <<<"$validation"; then fail "desktop entry: $validation"; fi
[ -z "$validation" ] || echo "$validation"
appstream-util validate-strict --nonet "$build/packaging/$app_id.metainfo.xml" || fail "appstream-util"
appstreamcli validate --pedantic --no-net "$build/packaging/$app_id.metainfo.xml" || fail "appstreamcli"
[ "$status" = 0 ] || exit 1

echo "--- installing"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq -o DPkg::Lock::Timeout=600 "./$deb" >/dev/null
files=$(dpkg -L zentario-ai | while read -r f; do [ -f "$f" ] && echo "$f"; done)
test -x /usr/bin/zentario-ai
test -f "/usr/share/applications/$app_id.desktop"
test -f "/usr/share/icons/hicolor/48x48/apps/$app_id.png"
man -w zentario-ai >/dev/null || fail "no manual page for zentario-ai"
version=$(zentario-ai --version)
[ "$version" = "ZENTARIO AI $(dpkg-deb -f "$deb" Version | cut -d- -f1)" ] ||
  fail "zentario-ai --version printed '$version'"

# The installed program shows its window (its production address is not
# reachable from here; the window appears all the same).
window_found=0
XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
  bash -c 'zentario-ai & pid=$!
           if timeout 60 xdotool search --sync --name "^ZENTARIO AI$" >/dev/null; then found=0; else found=1; fi
           kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit $found' && window_found=1
if [ "$window_found" != 1 ]; then fail "the installed program showed no window"; else
  echo "installed program showed its window"
fi

apt-get remove -y -qq -o DPkg::Lock::Timeout=600 zentario-ai >/dev/null
for f in $files; do
  if [ -e "$f" ]; then fail "left behind: $f"; fi
done
if dpkg-query -W -f='${Status}' zentario-ai 2>/dev/null | grep -q installed; then
  fail "package still installed"
fi
[ "$status" = 0 ] && echo "package removed without leftovers"
exit $status
