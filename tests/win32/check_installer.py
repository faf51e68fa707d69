"""zelbo-setup.exe under Wine: a silent installation into a folder of the test's own
(with a space in its name, as a batch file would pass it) puts the package's files
there, an installed zelbo.exe that answers --version, opens its window and keeps its
settings beside itself, a Start-menu shortcut to it, and the uninstaller registered for the user; the
silent uninstallation the registration names removes all of that and leaves the
settings. A silent installation with no folder given goes to the user's programs
folder; one into a folder that cannot be made fails and registers nothing.

    check_installer.py SETUP.exe PACKAGE_FOLDER VERSION"""
import filecmp
import json
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import time

setup, package, version = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MurkwellZelbo"
PRODUCT = "Murkwell Zelbo"
# No menu entries on this machine for the shortcuts made in the prefix.
ENV = dict(os.environ, WINEDLLOVERRIDES=";".join(
    filter(None, [os.environ.get("WINEDLLOVERRIDES"), "winemenubuilder.exe=d"])))
failures = []
if not setup.exists():
    sys.exit(f"no {setup}: build the windows preset's target zelbo_setup")


def wine(*args):
    return subprocess.run(["wine", *map(str, args)], capture_output=True, text=True, env=ENV, timeout=60)


def windows_path(path):
    return subprocess.run(["winepath", "-w", str(path)], capture_output=True, text=True, env=ENV,
                          check=True).stdout.strip()


def unix_path(path):
    return pathlib.Path(subprocess.run(["winepath", "-u", path], capture_output=True, text=True, env=ENV,
                                       check=True).stdout.strip())


def unix_folder(variable):
    """A folder the prefix's environment names, as a path on this machine."""
    return unix_path(wine("cmd", "/c", f"echo %{variable}%").stdout.strip())


def registration():
    """The uninstall key's values as {name: (type, value)}, or None without the key."""
    for _ in range(3):  # once in a long while reg fails with no word said; asked again, it answers
        run = wine("reg", "query", KEY)
        if run.returncode == 0 or "unable to find" in (run.stdout + run.stderr).lower():
            break
        time.sleep(0.5)
    else:
        raise RuntimeError(f"reg query failed with status {run.returncode}: {run.stdout}{run.stderr}")
    if run.returncode != 0:
        return None
    return {m[1]: (m[2], m[3]) for m in re.finditer(r"^ {4}(\S+) {4}(REG_\w+) {4}(.*?)\r?$", run.stdout, re.M)}


def shortcut_fields(lnk):
    """Target, working folder and arguments of a shell link (MS-SHLLINK)."""
    data = lnk.read_bytes()
    flags = struct.unpack_from("<I", data, 20)[0]
    at, fields = 0x4C, {}
    if flags & 0x1:  # an item ID list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # link information, with the target's local path
        size, _, _, _, base = struct.unpack_from("<IIIII", data, at)
        fields["target"] = data[at + base:data.index(b"\0", at + base)].decode("cp1252")
        at += size
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:  # counted UTF-16 strings, in this order
            count = struct.unpack_from("<H", data, at)[0]
            fields[name] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le").rstrip("\0")  # Wine counts the end too
            at += 2 + 2 * count
    return fields


def wait_until(what, condition, seconds=30):
    """The uninstaller runs from a copy of itself and returns before it has finished."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            failures.append(f"after {seconds} s still not true: {what}")
            return False
        time.sleep(0.2)
    return True


def installed_files(folder):
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())


def uninstall(values):
    """Runs the registered quiet uninstallation and waits until it has done its work."""
    command = re.fullmatch(r'"([^"]+)" (.*)', values["QuietUninstallString"][1])
    folder = unix_path(values["InstallLocation"][1])
    run = wine(command[1], *command[2].split())
    if run.returncode != 0:
        failures.append(f"the uninstaller exited with {run.returncode}: {run.stderr}")
    wait_until("the uninstaller removed its registration", lambda: registration() is None)
    wait_until(f"the uninstaller removed the program's files from {folder}",
               lambda: not any((folder / name).exists() for name in ("zelbo.exe", "uninstall.exe", "licences")))
    return folder


roaming_folder = unix_folder("APPDATA")
shortcut = roaming_folder / "Microsoft/Windows/Start Menu/Programs" / f"{PRODUCT}.lnk"
settings_folder = roaming_folder / "murkwell-zelbo"

# An installation an interrupted run left in this prefix goes first, as a user's would.
if (stale := registration()) is not None:
    print(f"removing an earlier installation in {stale['InstallLocation'][1]}")
    if (unix_path(stale["InstallLocation"][1]) / "uninstall.exe").exists():
        uninstall(stale)
    wine("reg", "delete", KEY, "/f")
    failures.clear()

# Wine grants what is asked; the manifest shows that no administrator is.
if b'level="asInvoker"' not in setup.read_bytes():
    failures.append("the installer's manifest does not ask to run as the invoking user")

# The program says what it is in its properties: its version information.
program_bytes = (package / "zelbo.exe").read_bytes()
for name, value in (("FileVersion", version), ("ProductName", PRODUCT)):
    if (name + "\0").encode("utf-16-le") not in program_bytes or value.encode("utf-16-le") not in program_bytes:
        failures.append(f"zelbo.exe's version information has no {name} {value}")

package_files = installed_files(package)
with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    target = scratch / PRODUCT
    target_w = windows_path(target)
    # /D= must come last and unquoted, so a folder with a space goes through a batch file.
    batch = scratch / "install.bat"
    batch.write_bytes(f'@start "" /wait "{windows_path(setup)}" /S /D={target_w}\r\n'
                      "@exit /b %errorlevel%\r\n".encode())
    run = wine("cmd", "/c", windows_path(batch))
    if run.returncode != 0:
        sys.exit(f"the silent installation exited with {run.returncode}: {run.stdout}{run.stderr}")

    found = installed_files(target)
    if found != sorted(package_files + ["uninstall.exe"]):
        failures.append(f"installed {found}, expected the package's {package_files} and uninstall.exe")
    for name in package_files:
        if (target / name).exists() and not filecmp.cmp(package / name, target / name, shallow=False):
            failures.append(f"{name} differs from the package's")
    if b'level="asInvoker"' not in (target / "uninstall.exe").read_bytes():
        failures.append("the uninstaller's manifest does not ask to run as the invoking user")

    run = wine(target / "zelbo.exe", "--version")
    if run.returncode != 0 or run.stdout != f"zelbo {version}\n":
        failures.append(f"zelbo.exe --version: status {run.returncode}, {run.stdout!r}")
    # Started as the shortcut starts it, the installed program opens its window.
    log = target / "window.log"
    window = subprocess.Popen(["wine", str(target / "zelbo.exe"), "--log", windows_path(log),
                               "--ticker-url", "http://127.0.0.1:9/none"], env=ENV,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until("the installed window painted", lambda: log.exists() and "window painted" in log.read_text())
    finally:
        window.terminate()
        window.wait(timeout=30)
    log.unlink(missing_ok=True)
    # The user's own folder is writable, so the settings live beside the program.
    settings = wine(target / "zelbo.exe", "settings").stdout
    if json.loads(settings or "{}").get("path") != f"{target_w}\\Tarnwick.ini":
        failures.append(f"zelbo.exe settings names another file: {settings}")

    values = registration() or {}
    uninstaller_w = f"{target_w}\\uninstall.exe"
    expected = {
        "DisplayName": ("REG_SZ", PRODUCT),
        "DisplayVersion": ("REG_SZ", version),
        "Publisher": ("REG_SZ", "Murkwell"),
        "InstallLocation": ("REG_SZ", target_w),
        "UninstallString": ("REG_SZ", f'"{uninstaller_w}"'),
        "QuietUninstallString": ("REG_SZ", f'"{uninstaller_w}" /S'),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        if values.get(name) != value:
            failures.append(f"{KEY} {name} is {values.get(name)!r}, expected {value!r}")
    # In KB: what the installed files take, each rounded up to whole KB at most.
    size_type, size = values.get("EstimatedSize", ("", "0"))
    total = sum((package / name).stat().st_size for name in package_files) / 1024
    if size_type != "REG_DWORD" or not total <= int(size, 16) <= total + len(package_files):
        failures.append(f"EstimatedSize is {size_type} {size}, the files take {total:.0f} KB")

    link = shortcut_fields(shortcut) if shortcut.exists() else {}
    if (link.get("target"), link.get("folder"), link.get("arguments", "")) != (f"{target_w}\\zelbo.exe", target_w, ""):
        failures.append(f"the Start-menu shortcut {shortcut} is {link}")

    # Settings in both places the program keeps them, which the uninstaller must leave.
    beside = target / "Tarnwick.ini"
    beside.write_text("[Settings]\nPlaySpeed:=2\n")
    roaming = settings_folder / "Tarnwick.ini"
    made_folder, made_roaming = not settings_folder.exists(), not roaming.exists()
    settings_folder.mkdir(exist_ok=True)
    if made_roaming:
        roaming.write_text("[Settings]\nPlaySpeed:=3\n")
    try:
        if values:
            uninstall(values)
        if shortcut.exists():
            failures.append("the uninstaller left the Start-menu shortcut")
        if installed_files(target) != ["Tarnwick.ini"] or beside.read_text() != "[Settings]\nPlaySpeed:=2\n":
            failures.append(f"after uninstalling, {target} holds {installed_files(target)}, not the settings alone")
        if not roaming.exists():
            failures.append(f"the uninstaller removed {roaming}")
    finally:
        if made_roaming:
            roaming.unlink(missing_ok=True)
        if made_folder and settings_folder.exists():
            settings_folder.rmdir()

# A folder that cannot be made (nothing can be made in /proc, even by root): a failure
# the caller sees, and nothing registered.
run = wine(setup, "/S", r"/D=Z:\proc\zelbo")
if run.returncode != 2 or registration() is not None or shortcut.exists():
    failures.append(f"installing where nothing can be written: status {run.returncode}, "
                    f"registered {registration()}, shortcut {shortcut.exists()}")

# No folder given: the user's own programs folder in the prefix, all of it gone again after.
default = unix_folder("LOCALAPPDATA") / "Programs" / PRODUCT
run = wine(setup, "/S")
values = registration() or {}
if run.returncode != 0 or not (default / "zelbo.exe").exists():
    failures.append(f"installing with no folder given: status {run.returncode}, nothing in {default}")
elif values.get("InstallLocation", ("", ""))[1] != windows_path(default):
    failures.append(f"installed in {default}, registered as {values.get('InstallLocation')}")
if values:
    uninstall(values)
    if default.exists():
        failures.append(f"{default} is left after uninstalling, holding {installed_files(default)}")

print("\n".join(failures) if failures else
      f"installer under Wine: {len(package_files)} files installed, registered, run and uninstalled, settings kept")
sys.exit(1 if failures else 0)
