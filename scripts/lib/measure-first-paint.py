"""Starts the window program a number of times and reports the time from each start
(the spawn) to the line "window painted" on its standard output, which the window
prints at its first paint; the program must be given --verbose. With --line TEXT the
time is to the first line that holds TEXT instead. Each start has a
runtime folder of its own, so that no earlier window's lock is in the way, and is
ended (SIGTERM) once it has painted.

    measure-first-paint.py [--line TEXT] STARTS OUT.json command [argument...]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

arguments = sys.argv[1:]
wanted = None
if arguments[:1] == ["--line"]:
    wanted, arguments = arguments[1], arguments[2:]
starts, out, command = int(arguments[0]), arguments[1], arguments[2:]
times = []
for _ in range(starts):
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        painted = None
        for line in process.stdout:
            if (wanted in line) if wanted else line.strip() == "window painted":
                painted = time.monotonic() - start
                break
        process.terminate()
        process.wait()
        if painted is None:
            sys.exit(f"measure-first-paint: {' '.join(command)} ended without painting its window")
        times.append(1000 * painted)
        time.sleep(0.5)  # let the display settle between starts

with open(out, "w") as f:
    json.dump({"median_ms": statistics.median(times), "times_ms": times}, f)
