"""Runs a Windows program under Wine with the prefix's resolution set to DPI pixels per
inch (the display setting Windows users change), and sets it back afterwards. Wine's
programs read the setting when they start.

    with_dpi.py DPI program.exe [argument...]"""
import subprocess
import sys

dpi, command = int(sys.argv[1]), sys.argv[2:]
KEY = r"HKCU\Control Panel\Desktop"


def set_dpi(value):
    subprocess.run(["wine", "reg", "add", KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(value), "/f"],
                   check=True, capture_output=True)


set_dpi(dpi)
try:
    status = subprocess.run(["wine", *command]).returncode
finally:
    set_dpi(96)
sys.exit(status)
