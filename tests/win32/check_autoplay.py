"""End to end under Wine: zelbo.exe plays the Win32 test game for 60 seconds with
`run --autoplay`; its counters must equal the game's own truth, and no click may miss
a button. With `--scale PERCENT --dpi DPI` the game is drawn at that scale and both
programs run with Wine's resolution at that many pixels per inch, as on a Windows
display scaled so. Needs Wine with a running wineserver (scripts/lib/with-wine) and a
display with a window manager (scripts/lib/with-display).

  check_autoplay.py zelbo.exe zelbo_test_game.exe [--scale PERCENT --dpi DPI]"""
import json
import pathlib
import subprocess
import sys
import tempfile
import time

from referee import referee

zelbo, game = sys.argv[1], sys.argv[2]
options = dict(zip(sys.argv[3::2], sys.argv[4::2]))
scale, dpi = int(options.get("--scale", 100)), int(options.get("--dpi", 96))
PLAY_SECONDS = 60
DPI_KEY = r"HKCU\Control Panel\Desktop"


def set_dpi(value):
    subprocess.run(["wine", "reg", "add", DPI_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(value), "/f"],
                   check=True, capture_output=True)

with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    truth_file = scratch / "truth.json"
    config = scratch / "Tarnwick.ini"
    config.write_text("[SPEED]\nPlaySpeed:=4\n")
    # The game stops taking spins after 45 s of play, so the last 15 s are quiet and
    # every spin it played has ended, been read and counted when the run stops.
    # Programs read the resolution when they start.
    if dpi != 96:
        set_dpi(dpi)
    game_process = subprocess.Popen(["wine", game, "--truth", str(truth_file), "--play-seconds", "45",
                                     "--seconds", str(PLAY_SECONDS + 40), "--scale", str(scale)])
    try:
        deadline = time.monotonic() + 60
        while not truth_file.exists():
            if time.monotonic() > deadline or game_process.poll() is not None:
                sys.exit("the test game never showed")
            time.sleep(0.2)
        time.sleep(1)
        run = subprocess.run(["wine", zelbo, "run", "--autoplay", "--seconds", str(PLAY_SECONDS),
                              "--config", str(config)], capture_output=True, text=True, timeout=PLAY_SECONDS + 90)
    finally:
        if dpi != 96:
            set_dpi(96)
        game_process.terminate()
        try:
            game_process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            game_process.kill()
    lines = run.stdout.strip().splitlines()
    if run.returncode != 0 or not lines:
        sys.exit(f"zelbo.exe run: status {run.returncode}\n{run.stdout}\n{run.stderr}")
    shown = json.loads(lines[-1])
    truth = json.loads(truth_file.read_text())

expected = referee(truth["spins"])
got = {key: shown.get(key) for key in ("spins", "tokens", "best")}
print(f"scale {scale} %, {dpi} dpi: zelbo.exe: {got}, located {shown.get('located')}; game: {expected}, "
      f"{truth['clicks']} clicks, {truth['stray']} off a button, closed {truth['closed']}")
failures = []
if got != expected:
    failures.append(f"counters {got} differ from the game's {expected}")
if truth["stray"] != 0:
    failures.append(f"{truth['stray']} clicks hit no button")
if expected["spins"] < 5:
    failures.append(f"only {expected['spins']} spins in {PLAY_SECONDS} s")
if not truth["closed"]:
    failures.append("the game was still spinning when the run ended")
if failures:
    print("\n".join(failures))
    print(run.stdout[:1500])
    print("...")
    print(run.stdout[-1500:])
sys.exit(1 if failures else 0)
