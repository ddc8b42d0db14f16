#!/usr/bin/env bash
# The Windows program as the packages ship it stays within 1.5 MB, and the
# build's own copy (with symbols) holds none of libstdc++'s locale, stream or
# filesystem code: any use of std::filesystem paths with narrow strings, file
# or string streams, <regex> or std::locale brings all of it back (about
# 0.8 MB). Find the user with a link map (-Wl,-Map), section "Archive member
# included to satisfy reference".
# Usage: check-program-size.sh <program with symbols> <stripped program> <nm>
set -euo pipefail
program=$1 stripped=$2 nm=$3
status=0
found=$("$nm" -C "$program" |
  grep -E 'std::locale::|std::basic_filebuf|std::filesystem::|codecvt|std::ios_base::' || true)
if [ -n "$found" ]; then
  echo "locale, stream or filesystem code in $program ($(wc -l <<<"$found") symbols), for example:"
  head -5 <<<"$found"
  status=1
fi
bytes=$(stat -c %s "$stripped")
if [ "$bytes" -gt 1500000 ]; then
  echo "stripped program $bytes bytes, over the 1.5 MB goal by $((bytes - 1500000))"
  status=1
else
  echo "stripped program $bytes bytes"
fi
exit $status
