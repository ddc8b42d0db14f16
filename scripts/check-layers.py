#!/usr/bin/env python3
"""Checks the source tree's layering: a folder of src/ includes only folders
below it, and portable code (outside linux/ and windows/) includes no platform
header. Prints every offending include and exits 1 if there is one."""
import pathlib
import re
import sys

# Lowest first.
LAYERS = ["base", "url", "config", "host", "bridge", "shell", "navigation", "opener",
          "notifications", "app"]
PLATFORM_DIRS = {"linux", "windows"}
PLATFORM_HEADERS = re.compile(r"^(windows\.h|gtk/|gdk/|webkit2/|gio/|glib|libsoup/|objbase|shlobj)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".in"}:
            continue
        parts = path.relative_to(src).parts
        if parts[0] not in LAYERS:
            faults.append(f"{path}: folder '{parts[0]}' is not a known layer")
            continue
        own = LAYERS.index(parts[0])
        portable = not PLATFORM_DIRS.intersection(parts[1:-1])
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8")):
            kind, name = match.groups()
            top = name.split("/", 1)[0]
            if kind == '"' and "/" in name and top in LAYERS and LAYERS.index(top) > own:
                faults.append(f"{path}: includes {name} from the higher layer '{top}'")
            if portable and (PLATFORM_HEADERS.match(name) or
                             PLATFORM_DIRS.intersection(name.split("/")[:-1])):
                faults.append(f"{path}: portable code includes the platform header {name}")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"layers: {len(LAYERS)} folders in order, no upward or platform include")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
