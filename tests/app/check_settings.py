"""Runs `zelbo settings` on written and missing settings files and checks the path and
the ten values it prints, their order, and the exit status for bad arguments."""
import json
import pathlib
import subprocess
import sys
import tempfile

zelbo = sys.argv[1]
failures = []
FIELDS = ["path", "playSpeed", "alwaysHint", "minimizeToTray", "alwaysOnTop", "alwaysPlayAgain",
          "playTime", "betValue", "betMax", "playSoundOnStart", "soundFile"]
DEFAULTS = {"playSpeed": 4, "alwaysHint": True, "minimizeToTray": False, "alwaysOnTop": True,
            "alwaysPlayAgain": True, "playTime": 6, "betValue": 0, "betMax": True,
            "playSoundOnStart": False, "soundFile": "Tarnwick.wav"}


def settings(*args):
    run = subprocess.run([zelbo, "settings", *args], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append(f"settings {args}: exit status {run.returncode}: {run.stderr}")
        return {}
    got = json.loads(run.stdout, object_pairs_hook=lambda pairs: pairs)
    keys = [key for key, _ in got]
    if keys != FIELDS:
        failures.append(f"settings {args}: fields {keys}")
    return dict(got)


def expect(what, got, expected):
    for key, value in expected.items():
        if got.get(key) != value:
            failures.append(f"{what}: {key} is {got.get(key)!r}, expected {value!r}")


with tempfile.TemporaryDirectory() as scratch:
    folder = pathlib.Path(scratch) / 'odd "folder" \\'
    folder.mkdir()
    written = folder / "Tarnwick.ini"
    written.write_bytes(
        b"; kept by hand\r\n[SPEED]\r\nPlaySpeed:=0\r\n[GENERAL]\r\nAlwaysHint:=0\r\nMinimizeToTray:=2\r\n"
        b"AlwaysOnTop:=0\r\n[AUTO-PLAY]\r\nAlwaysPlayAgain:=0\r\nPlayTime:=3\r\nEditValue:=5\r\nBetMax:=0\r\n"
        b"[SOUND]\r\nPlaySoundOnStart2:=1\r\nSoundFile:=\"sounds\\a \"b\".wav\"\r\n")
    expect("written file", settings("--config", str(written)),
           {"path": str(written), "playSpeed": 4, "alwaysHint": False, "minimizeToTray": True,
            "alwaysOnTop": False, "alwaysPlayAgain": True, "playTime": 3, "betValue": 5, "betMax": False,
            "playSoundOnStart": True, "soundFile": 'sounds\\a "b".wav'})

    missing = folder / "missing.ini"
    expect("missing file", settings("--config", str(missing)), {"path": str(missing), **DEFAULTS})
    if missing.exists():
        failures.append("reading the settings created the file")

    relative = subprocess.run([zelbo, "settings", "--config", "Tarnwick.ini"], cwd=folder,
                              capture_output=True, text=True)
    if relative.returncode != 0 or json.loads(relative.stdout)["path"] != str(written):
        failures.append(f"relative path: {relative.returncode} {relative.stdout!r} {relative.stderr!r}")

default = settings()
if not default.get("path", "").endswith("/Tarnwick.ini") or not default["path"].startswith("/"):
    failures.append(f"default path {default.get('path')!r}")

for args in (["--config"], ["--config", ""], ["extra"], ["--config", "a", "--config", "b"]):
    run = subprocess.run([zelbo, "settings", *args], capture_output=True, text=True)
    if run.returncode != 2 or not run.stderr.startswith("Usage: zelbo settings") or run.stdout:
        failures.append(f"settings {args}: status {run.returncode}, stderr {run.stderr!r}")

run = subprocess.run([zelbo, "settings", "--help"], capture_output=True, text=True)
if run.returncode != 0 or not run.stdout.startswith("Usage: zelbo settings"):
    failures.append(f"settings --help: status {run.returncode}, stdout {run.stdout!r}")

print("\n".join(failures) if failures else "settings: all checks passed")
sys.exit(1 if failures else 0)
