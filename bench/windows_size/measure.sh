#!/usr/bin/env bash
# Size of the Windows program as the packages ship it (stripped), by section
# group, from the section headers of the PE file. The goal is 1.5 MB or less
# for the stripped x64 executable.
# Usage: bench/windows_size/measure.sh [build folder]   (default build/windows)
# Builds the stripped copy first; pass --no-build to measure what is there.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
build_first=1
for arg in "$@"; do
  case $arg in
    --no-build) build_first=0 ;;
    *) build=$arg ;;
  esac
done
if [ "$build_first" = 1 ]; then
  cmake --build "$build" --target zentario-ai-stripped >/dev/null
fi
stripped=$build/package/zentario-ai.exe
unstripped=$build/src/app/zentario-ai.exe
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# objdump -h lists "Idx Name Size VMA LMA File-off Algn"; sizes are hex.
by_group() {
  "$objdump" -h "$1" | awk '
    $1 ~ /^[0-9]+$/ && NF >= 7 {
      name = $2; size = strtonum("0x" $3)
      if (name == ".text") group = ".text"
      else if (name == ".rdata") group = ".rdata"
      else if (name == ".data" || name == ".bss" || name == ".tls") group = ".data .bss .tls"
      else if (name == ".pdata" || name == ".xdata") group = ".pdata .xdata"
      else if (name == ".rsrc") group = ".rsrc"
      else if (name ~ /^\.debug/) group = ".debug*"
      else group = "others"
      sizes[group] += size
      if (group == "others") names[name] = 1
    }
    END {
      split(".text;.rdata;.data .bss .tls;.pdata .xdata;.rsrc;.debug*;others", order, ";")
      for (i = 1; i <= 7; i++) {
        g = order[i]
        if (!(g in sizes)) continue
        extra = ""
        if (g == "others") { for (n in names) extra = extra " " n; extra = " (" substr(extra, 2) ")" }
        printf "  %-16s %9d bytes %8.1f KiB%s\n", g, sizes[g], sizes[g] / 1024, extra
      }
    }'
}

for file in "$unstripped" "$stripped"; do
  [ -f "$file" ] || continue
  bytes=$(stat -c %s "$file")
  printf '%s: %d bytes (%.2f MB)\n' "$file" "$bytes" "$(echo "$bytes / 1000000" | bc -l)"
  by_group "$file"
done
bytes=$(stat -c %s "$stripped")
if [ "$bytes" -le 1500000 ]; then
  echo "stripped program within the 1.5 MB goal"
else
  echo "stripped program over the 1.5 MB goal by $((bytes - 1500000)) bytes"
fi
