"""zelbo.exe and zelbo.com as a Windows user starts them, under Wine. zelbo.exe is a
program of the windows subsystem, so a double-click brings up no console; zelbo.com is
a console program, so a console waits for it. Typed in cmd, `zelbo inspect FILE` runs
the launcher, which must print exactly what zelbo.exe prints and end with its status,
with arguments holding spaces and quotes passed as typed; zelbo.exe started from cmd
prints as well.

    check_console.py ZELBO.exe ZELBO.com SCREENSHOT.png"""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

exe, com, screenshot = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
failures = []


def subsystem(program):
    """The PE header's subsystem: 2 for windows, 3 for the console."""
    data = program.read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, header + 24 + 68)[0]


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def cmd(line, cwd):
    """The line as typed in cmd: from a batch file, so that its quotes reach cmd as they
    stand rather than quoted again on the way into Wine."""
    batch = cwd / "typed.bat"
    batch.write_text(f"@{line}\r\n@exit /b %errorlevel%\r\n")
    return subprocess.run(["wine", "cmd", "/c", "typed.bat"], cwd=cwd, capture_output=True, timeout=120)


if subsystem(exe) != 2:
    failures.append(f"zelbo.exe has subsystem {subsystem(exe)}, not windows (2): a double-click shows a console")
if subsystem(com) != 3:
    failures.append(f"zelbo.com has subsystem {subsystem(com)}, not console (3)")

with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    # The two programs side by side, as installed, in a folder with a space.
    folder = scratch / "Murkwell Zelbo"
    folder.mkdir()
    shutil.copy(exe, folder / "zelbo.exe")
    shutil.copy(com, folder / "zelbo.com")
    shot = scratch / "shot with space.png"
    shutil.copy(screenshot, shot)

    direct = subprocess.run(["wine", str(folder / "zelbo.exe"), "inspect", str(shot)], capture_output=True,
                            timeout=120)
    cases = [
        # (what cmd is given, the status wanted, the output wanted or None for "like zelbo.exe direct")
        (f'zelbo inspect "{wine_path(shot)}"', 0, direct.stdout),
        (f'zelbo.exe inspect "{wine_path(shot)}"', 0, direct.stdout),
        ('zelbo --version', 0, None),
        ('zelbo inspect "no such file.png"', 2, b""),
        ('zelbo frobnicate', 2, b""),
    ]
    for line, status, output in cases:
        run = cmd(line, folder)
        if run.returncode != status:
            failures.append(f"cmd /c {line}: status {run.returncode}, not {status}: {run.stderr!r}")
        if output is not None and run.stdout != output:
            failures.append(f"cmd /c {line}: printed {run.stdout[:200]!r}, not {output[:200]!r}")
        if output is None and not run.stdout.startswith(b"zelbo "):
            failures.append(f"cmd /c {line}: printed {run.stdout!r}")
    if direct.returncode != 0 or not direct.stdout.startswith(b"{"):
        failures.append(f"zelbo.exe inspect: status {direct.returncode}, {direct.stdout[:100]!r}")

print("\n".join(failures) or "zelbo.exe (windows subsystem) and zelbo.com (console) behave as typed in cmd")
sys.exit(1 if failures else 0)
