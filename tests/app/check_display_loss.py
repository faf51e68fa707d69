"""The X server going away under the program: `zelbo run` and the window each end
within seconds with status 1 and a line saying the display went away, neither hanging
nor crashing. Runs on an Xvfb of its own, which it ends itself; skips (exit 77) where
there is no Xvfb."""
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

zelbo = sys.argv[1]
if not shutil.which("Xvfb"):
    print("no Xvfb")
    sys.exit(77)
# A crash must show in the status, not leave a core file behind.
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def start_server():
    """An Xvfb on a display number it picks itself, once it takes connections."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        if select.select([read], [], [], 0.2)[0]:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        server.wait()
        sys.exit("Xvfb did not start")
    return server, ":" + number.decode().strip()


def check(name, arguments, ready, folder):
    """Starts the program on a fresh display, waits until its output holds `ready`,
    ends the display and says what was wrong with how the program ended."""
    server, display = start_server()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=folder)
    process = subprocess.Popen([zelbo] + arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env, cwd=folder)
    lines, errors = [], []
    readers = [threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True),
               threading.Thread(target=lambda: errors.extend(process.stderr), daemon=True)]
    for reader in readers:
        reader.start()
    deadline = time.time() + 20
    while time.time() < deadline and process.poll() is None and not any(ready in line for line in lines):
        time.sleep(0.05)
    problems = []
    if not any(ready in line for line in lines):
        problems.append(f"never got to {ready!r}")
    server.terminate()
    server.wait()
    ended = time.time()
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return problems + ["still running 10 s after the display went away"]
    took = time.time() - ended
    for reader in readers:
        reader.join(5)
    said = "".join(errors)
    if status < 0:
        problems.append(f"ended by signal {signal.Signals(-status).name}")
    elif status != 1:
        problems.append(f"ended with status {status}")
    if f"zelbo: the X display {display} went away; ending" not in said:
        problems.append(f"no word of the display on stderr: {said!r}")
    print(f"{name}: status {status} after {took:.2f} s; stderr {said!r}")
    return problems


failures = []
with tempfile.TemporaryDirectory() as folder:
    config = os.path.join(folder, "tmp.ini")
    cases = [
        ("zelbo run", ["run", "--seconds", "30", "--config", config], "line 0:"),
        ("the window", ["--verbose", "--config", config, "--ticker-url", "http://127.0.0.1:9/t"], "window painted"),
    ]
    for name, arguments, ready in cases:
        failures += [f"{name}: {problem}" for problem in check(name, arguments, ready, folder)]

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
