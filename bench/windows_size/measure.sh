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
  declare -A sizes=()
  local others="" idx name size group
  while read -r idx name size _; do
    [[ $idx =~ ^[0-9]+$ ]] || continue
    case $name in
      .text | .rdata | .rsrc) group=$name ;;
      .data | .bss | .tls) group=".data .bss .tls" ;;
      .pdata | .xdata) group=".pdata .xdata" ;;
      .debug*) group=".debug*" ;;
      *) group=others; others="$others $name" ;;
    esac
    sizes[$group]=$(( ${sizes[$group]:-0} + 16#$size ))
  done < <("$objdump" -h "$1")
  for group in .text .rdata ".data .bss .tls" ".pdata .xdata" .rsrc ".debug*" others; do
    [ -n "${sizes[$group]:-}" ] || continue
    local extra=""
    [ "$group" = others ] && extra=" ($(echo $others))"
    printf '  %-16s %9d bytes %8.1f KiB%s\n' "$group" "${sizes[$group]}" \
      "$(echo "${sizes[$group]} / 1024" | bc -l)" "$extra"
  done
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
