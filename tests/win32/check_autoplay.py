"""End to end under Wine: zelbo.exe plays the Win32 test game for 60 seconds with
`run --autoplay`; its counters must equal the game's own truth, and no click may miss
a button. Needs Wine with a running wineserver (scripts/lib/with-wine) and a display
with a window manager (scripts/lib/with-display)."""
import json
import pathlib
import subprocess
import sys
import tempfile
import time

from referee import referee

zelbo, game = sys.argv[1], sys.argv[2]
PLAY_SECONDS = 60

with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    truth_file = scratch / "truth.json"
    config = scratch / "Tarnwick.ini"
    config.write_text("[SPEED]\nPlaySpeed:=4\n")
    # The game stops taking spins after 45 s of play, so the last 15 s are quiet and
    # every spin it played has ended, been read and counted when the run stops.
    game_process = subprocess.Popen(["wine", game, "--truth", str(truth_file), "--play-seconds", "45",
                                     "--seconds", str(PLAY_SECONDS + 40)])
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
print(f"zelbo.exe: {got}, located {shown.get('located')}; game: {expected}, "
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
