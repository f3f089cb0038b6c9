"""Prints what a Windows shortcut (.lnk) starts, one field a line:
target=, arguments=, working_dir=, relative_path=, icon=.

    read_shortcut.py FILE.lnk

Read by the layout of the Shell Link format: the header, the item list
(skipped), the link info with the target's local path, then the strings the
header's flags announce, each a count of UTF-16 units and the units (some
writers count a closing NUL too; it is no part of the field).
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def main(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit(f"{path}: not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    fields = {}
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags = struct.unpack_from("<III", data, at)
        local_offset = struct.unpack_from("<I", data, at + 16)[0]
        if info_flags & 1 and local_offset:
            end = data.index(b"\0", at + local_offset)
            fields["target"] = data[at + local_offset:end].decode("latin-1")
        at += size
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        if flags & IS_UNICODE:
            fields[name] = data[at:at + 2 * count].decode("utf-16-le").rstrip("\0")
            at += 2 * count
        else:
            fields[name] = data[at:at + count].decode("latin-1").rstrip("\0")
            at += count
    for name in ("target", "arguments", "working_dir", "relative_path", "icon"):
        print(f"{name}={fields.get(name, '')}")


if __name__ == "__main__":
    main(sys.argv[1])
