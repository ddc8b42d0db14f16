#!/usr/bin/env bash
# Fetches the third-party sources the Windows build compiles itself, from
# Debian's source packages, into .cache/windows-sources/ (not committed).
# Debian ships no PCRE2 for mingw-w64, so the Windows build compiles pcre2-8
# from Debian's own source package (see src/url/CMakeLists.txt).
# Needs deb-src lines: when apt has none, one is added beside the existing
# binary sources, pointing at the same mirrors.
set -euo pipefail
cd "$(dirname "$0")/.."

dest=.cache/windows-sources
pcre2_dir="$dest/pcre2"
if [ -f "$pcre2_dir/src/pcre2_compile.c" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

has_deb_src() {
  grep -rqsE '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}

if ! has_deb_src; then
  # Mirror every deb822 "Types: deb" stanza as deb-src, and every one-line
  # "deb" entry as "deb-src", into a file of our own.
  src_list=/etc/apt/sources.list.d/zentario-deb-src.sources
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    grep -E '^deb[[:space:]].*debian' "$f" | sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/deb-src /' |
      while read -r _ uri suite comps; do
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$comps"
      done >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    rm -f "$tmp"
    echo "fetch-windows-sources: no Debian apt source to mirror as deb-src" >&2
    exit 1
  fi
  $SUDO install -m 0644 "$tmp" "$src_list"
  rm -f "$tmp"
  $SUDO apt-get update -qq
fi

mkdir -p "$dest"
work=$(mktemp -d "$PWD/$dest/pcre2-XXXXXX")
# apt-get source unpacks with dpkg-source (package dpkg-dev); as root it
# downloads without apt's sandbox user, which is harmless here.
# Newest version first; a mirror may lack the .dsc of a security update
# (seen on snapshot mirrors), so older published versions are the fallback.
fetched=""
for version in $(apt-cache showsrc pcre2 | awk '/^Version:/ { print $2 }' | sort -rV | uniq); do
  if (cd "$work" && apt-get source -qq "pcre2=$version" >/dev/null 2>&1); then
    fetched=$version
    break
  fi
  rm -rf "${work:?}"/*
done
if [ -z "$fetched" ]; then
  rm -rf "$work"
  echo "fetch-windows-sources: 'apt-get source pcre2' failed for every published version" >&2
  exit 1
fi
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'pcre2-*' | head -n 1)
if [ -z "$unpacked" ] || [ ! -f "$unpacked/src/pcre2_compile.c" ]; then
  rm -rf "$work"
  echo "fetch-windows-sources: unexpected layout of the pcre2 source package" >&2
  exit 1
fi
rm -rf "$pcre2_dir"
mv "$unpacked" "$pcre2_dir"
rm -rf "$work"
echo "$fetched" >"$pcre2_dir/.debian-version"
echo "fetch-windows-sources: pcre2 $fetched sources in $pcre2_dir"
