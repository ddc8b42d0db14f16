#!/usr/bin/env bash
# Renders every icon file of the package from icon.svg (needs rsvg-convert
# from librsvg2-bin and python3). The outputs are committed; run this again
# after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() { rsvg-convert --width "$1" --height "$1" icon.svg --output "$2"; }

render 32 32x32.png
render 48 48x48.png
render 128 128x128.png
render 256 128x128@2x.png

for size in 16 24 32 48 64 256; do render "$size" "$work/$size.png"; done
python3 containers.py ico icon.ico 16="$work/16.png" 24="$work/24.png" 32="$work/32.png" \
  48="$work/48.png" 64="$work/64.png" 256="$work/256.png"

for size in 32 64 128 256 512 1024; do render "$size" "$work/$size.png"; done
python3 containers.py icns icon.icns ic11="$work/32.png" ic12="$work/64.png" ic07="$work/128.png" \
  ic08="$work/256.png" ic13="$work/256.png" ic09="$work/512.png" ic14="$work/512.png" ic10="$work/1024.png"

echo "icons: rendered 32x32.png 48x48.png 128x128.png 128x128@2x.png icon.ico icon.icns"
