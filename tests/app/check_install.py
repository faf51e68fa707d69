"""Installs the build under a scratch prefix and checks what a desktop needs: the
program, a valid desktop entry, the icon in the hicolor theme, valid AppStream
metadata; and that the installed program, whose folder it cannot write, keeps its
settings in the user's configuration folder."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1]
app_id = "org.example.MurkwellZelbo"
failures = []

with tempfile.TemporaryDirectory() as scratch:
    prefix = pathlib.Path(scratch) / "prefix"
    run = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cmake --install failed: {run.stdout}{run.stderr}")

    expected = ["bin/zelbo", f"share/applications/{app_id}.desktop", f"share/metainfo/{app_id}.metainfo.xml",
                f"share/icons/hicolor/scalable/apps/{app_id}.svg"]
    expected += [f"share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in (16, 24, 32, 48, 64, 128, 256)]
    for path in expected:
        if not (prefix / path).is_file():
            failures.append(f"not installed: {path}")

    for tool, args in (("desktop-file-validate", [str(prefix / f"share/applications/{app_id}.desktop")]),
                       ("appstreamcli", ["validate", "--no-net", "--pedantic",
                                         str(prefix / f"share/metainfo/{app_id}.metainfo.xml")])):
        if shutil.which(tool) is None:
            failures.append(f"{tool} is missing (scripts/setup installs it)")
            continue
        check = subprocess.run([tool, *args], capture_output=True, text=True)
        if check.returncode != 0:
            failures.append(f"{tool}: {check.stdout}{check.stderr}")

    # The installed program's folder is not the user's to write; as root permissions
    # do not stop anything, so it runs as an unprivileged user then.
    os.chmod(prefix / "bin", 0o555)
    home = pathlib.Path(scratch) / "home"
    home.mkdir()
    os.chmod(scratch, 0o755)
    command = [str(prefix / "bin/zelbo"), "settings"]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home)}
    if os.getuid() == 0:
        os.chown(home, 65534, 65534)
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    shown = subprocess.run(command, capture_output=True, text=True, env=env)
    if shown.returncode != 0:
        failures.append(f"installed zelbo settings: {shown.returncode} {shown.stderr}")
    else:
        path = json.loads(shown.stdout)["path"]
        if path != str(home / ".config/murkwell-zelbo/Tarnwick.ini"):
            failures.append(f"installed program keeps its settings in {path}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
