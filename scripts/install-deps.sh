#!/usr/bin/env bash
# Installs everything the build, the program and the tests need, from Debian's
# packages and the npm registry only. Quick when all is already there.
# Usage: scripts/install-deps.sh [--no-windows] [--no-browser]
set -euo pipefail
cd "$(dirname "$0")/.."

want_windows=1
want_browser=1
for arg in "$@"; do
  case "$arg" in
    --no-windows) want_windows=0 ;;
    --no-browser) want_browser=0 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-14-dev clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev libx11-dev libxtst-dev
  libicu-dev libpcre2-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils imagemagick librsvg2-bin icoutils
  dbus dbus-x11 openssl python3
  # the spelling and dark-style tests: a dictionary, GNOME's settings schema, gsettings
  hunspell-en-us gsettings-desktop-schemas libglib2.0-bin
  # the Wayland tests' compositor and its protocol tools
  sway wayland-protocols libwayland-bin
  desktop-file-utils appstream dpkg-dev
  devscripts lintian appstream-util
)
# Node.js may come from elsewhere than Debian (it ships its own npm, which
# conflicts with Debian's npm package): install Debian's only when none is there.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
if [ "$want_browser" = 1 ]; then packages+=(chromium); fi
if [ "$want_windows" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis zip unzip)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Windows-only third-party sources that Debian ships as source packages.
if [ "$want_windows" = 1 ] && [ -x scripts/fetch-windows-sources.sh ]; then
  scripts/fetch-windows-sources.sh
fi

# Page-script tests: playwright-core drives Debian's Chromium.
if [ "$want_browser" = 1 ] && [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
