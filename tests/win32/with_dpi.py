#!/usr/bin/env python3
"""Runs a Windows program under Wine with the prefix's screen scale set to DPI dots
per inch, and puts the scale back afterwards, whatever became of the program. Exits
with the program's status.

    with_dpi.py DPI WINE PROGRAM [ARGUMENT...]

A program reads the scale when it starts, so the prefix's other programs are not to
run meanwhile (ctest: RUN_SERIAL)."""

import re
import subprocess
import sys

KEY = r"HKCU\Control Panel\Desktop"
VALUE = "LogPixels"


def reg(wine, *args):
    return subprocess.run([wine, "reg"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, errors="replace")


def current(wine):
    """The value set now, or None."""
    found = re.search(r"LogPixels\s+REG_DWORD\s+0x([0-9a-fA-F]+)", reg(wine, "query", KEY, "/v", VALUE).stdout)
    return int(found.group(1), 16) if found else None


def put(wine, dpi):
    if dpi is None:
        reg(wine, "delete", KEY, "/v", VALUE, "/f")
    else:
        reg(wine, "add", KEY, "/v", VALUE, "/t", "REG_DWORD", "/d", str(dpi), "/f")


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    dpi, wine, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    before = current(wine)
    put(wine, dpi)
    try:
        if current(wine) != dpi:
            print("with_dpi.py: the scale could not be set", file=sys.stderr)
            return 1
        return subprocess.call([wine] + command)
    finally:
        put(wine, before)


if __name__ == "__main__":
    sys.exit(main())
