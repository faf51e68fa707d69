"""End to end under Wine: the assistant's window beside the Win32 test game. The test
presses the window's own AutoPlay button with SendInput, as a hand would; 60 s later
the window's counters (its status lines, written to a log file by --log, since the
window has no console) must equal the game's own truth, no click may miss a button,
a second start must hand over to the first window and end, and pressing the button
again (STOP now) must stop play: no click reaches the game
after it. Closing the window ends the program with status 0.

    check_window_autoplay.py ZELBO.exe TEST_GAME.exe PRESS.exe [SCREENSHOT_DIR]

Needs Wine with a running wineserver (scripts/lib/with-wine) and a display with a
window manager (scripts/lib/with-display)."""
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from referee import referee

zelbo, game, press = sys.argv[1], sys.argv[2], sys.argv[3]
shots = pathlib.Path(sys.argv[4]) if len(sys.argv) > 4 else None
PLAY_SECONDS = 60
AUTOPLAY = 1003


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def counters(log):
    """The last value each counter line showed."""
    found = {}
    for key, line in (("spins", 2), ("best", 3), ("tokens", 4)):
        values = re.findall(rf"^line {line}: \w+: (-?\d+)$", log, re.M)
        found[key] = int(values[-1]) if values else None
    return found


def screenshot(name):
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        subprocess.run(["wine", zelbo, "screenshot", wine_path(shots / name)], capture_output=True, timeout=60)


failures = []
with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    truth_file, log_file, config = scratch / "truth.json", scratch / "window.log", scratch / "Tarnwick.ini"
    config.write_text("[SPEED]\nPlaySpeed:=4\n")
    # The game stops taking spins after 45 s of play, so the last 15 s are quiet and
    # every spin it played has ended, been read and counted when STOP is pressed.
    game_process = subprocess.Popen(["wine", game, "--truth", str(truth_file), "--play-seconds", "45",
                                     "--seconds", str(PLAY_SECONDS + 60)])
    window = None
    try:
        deadline = time.monotonic() + 60
        while not truth_file.exists():
            if time.monotonic() > deadline or game_process.poll() is not None:
                sys.exit("the test game never showed")
            time.sleep(0.2)
        window = subprocess.Popen(["wine", zelbo, "--config", wine_path(config), "--log", wine_path(log_file)],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 60
        while "Monitoring game..." not in (log_file.read_text() if log_file.exists() else ""):
            if time.monotonic() > deadline or window.poll() is not None:
                sys.exit("the window never found the game:\n" + (log_file.read_text() if log_file.exists() else ""))
            time.sleep(0.2)
        time.sleep(1)
        # One window per user: a second start hands over to the first and ends.
        second = subprocess.run(["wine", zelbo, "--config", wine_path(config)], capture_output=True, text=True,
                                timeout=60)
        if second.returncode != 0 or "brought forward" not in second.stdout:
            failures.append(f"a second start: status {second.returncode}, {second.stdout!r} {second.stderr!r}")
        screenshot("win32-window-hint.png")
        pressed = subprocess.run(["wine", press, "press", str(AUTOPLAY)], capture_output=True, text=True, timeout=60)
        if pressed.returncode != 0:
            failures.append("AutoPlay could not be pressed: " + pressed.stderr)
        time.sleep(8)
        screenshot("win32-window-autoplay.png")
        time.sleep(PLAY_SECONDS - 8)
        before_stop = json.loads(truth_file.read_text())
        stopped = subprocess.run(["wine", press, "press", str(AUTOPLAY)], capture_output=True, text=True, timeout=60)
        if stopped.returncode != 0:
            failures.append("STOP could not be pressed: " + stopped.stderr)
        time.sleep(6)
        after_stop = json.loads(truth_file.read_text())
        subprocess.run(["wine", press, "close"], timeout=60)
        try:
            status = window.wait(timeout=30)
        except subprocess.TimeoutExpired:
            status = None
            failures.append("the window did not close")
        if status not in (None, 0):
            failures.append(f"the program ended with status {status}")
    finally:
        if window and window.poll() is None:
            window.kill()
        game_process.terminate()
        try:
            game_process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            game_process.kill()
    log = log_file.read_text() if log_file.exists() else ""
    truth = json.loads(truth_file.read_text())

expected = referee(truth["spins"])
got = counters(log)
print(f"window: {got}; game: {expected}, {truth['clicks']} clicks, {truth['stray']} off a button")
if got != expected:
    failures.append(f"counters {got} differ from the game's {expected}")
if truth["stray"] != 0:
    failures.append(f"{truth['stray']} clicks hit no button")
if expected["spins"] < 5:
    failures.append(f"only {expected['spins']} spins in {PLAY_SECONDS} s")
if log.count("AutoPlay on") != 1 or "AutoPlay off" not in log.split("AutoPlay on", 1)[-1]:
    failures.append("AutoPlay did not go on once and off again")
if after_stop["clicks"] != before_stop["clicks"]:
    # A move already under way may finish; nothing after it.
    if after_stop["clicks"] - before_stop["clicks"] > 1:
        failures.append(f"{after_stop['clicks'] - before_stop['clicks']} clicks reached the game after STOP")
if failures:
    print("\n".join(failures))
    print(log[-2000:])
sys.exit(1 if failures else 0)
