#!/usr/bin/env python3
"""Packs PNG images into the Windows .ico and the macOS .icns containers.

Both formats may hold PNG data as is, which keeps every size sharp and the
files small. Usage:
  containers.py ico OUT.ico SIZE=FILE.png ...
  containers.py icns OUT.icns TYPE=FILE.png ...   (TYPE: ic07, ic08, ...)
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def write_ico(out, entries):
    images = []
    for size_text, path in entries:
        data = open(path, "rb").read()
        width, height = png_size(data)
        if (width, height) != (int(size_text), int(size_text)):
            raise ValueError(f"{path} is {width}x{height}, expected {size_text}")
        images.append((width, data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for width, data in images:
        side = 0 if width >= 256 else width  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(data for _, data in images))


def write_icns(out, entries):
    body = b""
    for kind, path in entries:
        if len(kind) != 4:
            raise ValueError(f"bad icns type {kind!r}")
        data = open(path, "rb").read()
        png_size(data)
        body += kind.encode("ascii") + struct.pack(">I", 8 + len(data)) + data
    with open(out, "wb") as f:
        f.write(b"icns" + struct.pack(">I", 8 + len(body)) + body)


def main(argv):
    if len(argv) < 4 or argv[1] not in ("ico", "icns"):
        sys.exit(__doc__)
    entries = [arg.split("=", 1) for arg in argv[3:]]
    (write_ico if argv[1] == "ico" else write_icns)(argv[2], entries)


if __name__ == "__main__":
    main(sys.argv)
