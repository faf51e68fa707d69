"""The news strip's cost in the real window. A server on the loopback address gives the
window a short item or one of 60 KB; once the window says the strip is shown, its CPU
share is read from /proc over SECONDS while the strip scrolls and the rest of the window
searches for a game that is not on the screen. With a baseline program (another
version's build), it is measured right before this one for each item, so that the two
are compared side by side on the same display. Needs a display; prints a table and
writes the figures to OUT.json.

    measure-ticker.py SECONDS OUT.json PROGRAM [BASELINE-PROGRAM]
"""
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime, timedelta

seconds, out, program = float(sys.argv[1]), sys.argv[2], sys.argv[3]
baseline = sys.argv[4] if len(sys.argv) > 4 else None
ticks = os.sysconf("SC_CLK_TCK")


def stamp(moment):
    return f"{moment.month}/{moment.day}/{moment.year} {moment.hour}:{moment.minute:02d}"


def news_file(text):
    now = datetime.now()
    return ("\r\n".join([stamp(now - timedelta(days=1)), stamp(now + timedelta(days=1)), "3600", "VANTRO", text])
            + "\r\n").encode()


SENTENCE = "Tonight only: the haunted reels pay double on every skull, so bring your luck. "
FILES = {
    "short": news_file(SENTENCE.strip()),
    # Under the 64 KiB the window takes.
    "60 KB": news_file((SENTENCE * (60000 // len(SENTENCE) + 1))[:60000]),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = FILES.get(self.path.strip("/").replace("%20", " "))
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def measure(zelbo, url, folder):
    """The window's CPU share over `seconds` from a second after its strip appeared."""
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    process = subprocess.Popen([zelbo, "--verbose", "--config", os.path.join(folder, "settings.ini"),
                                "--ticker-url", url], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    shown = threading.Event()
    threading.Thread(target=lambda: [shown.set() for line in process.stdout if line.strip() == "ticker shown"],
                     daemon=True).start()
    try:
        if not shown.wait(30):
            return None
        time.sleep(1)
        start_cpu, start = cpu_seconds(process.pid), time.monotonic()
        time.sleep(seconds)
        return 100 * (cpu_seconds(process.pid) - start_cpu) / (time.monotonic() - start)
    finally:
        process.terminate()
        process.wait(10)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
figures = {}
with tempfile.TemporaryDirectory() as scratch:
    for number, name in enumerate(FILES):
        url = f"http://127.0.0.1:{server.server_address[1]}/{name.replace(' ', '%20')}"
        row = {"file_bytes": len(FILES[name])}
        if baseline:
            row["baseline_cpu_percent"] = measure(baseline, url, os.path.join(scratch, f"{number}-baseline"))
        row["cpu_percent"] = measure(program, url, os.path.join(scratch, f"{number}"))
        figures[name] = row
server.shutdown()


def shown(value):
    return "no strip" if value is None else f"{value:.2f}"


print(f"news strip scrolling, CPU % of a core over {seconds:.0f} s:")
print(f"{'item':8} {'bytes':>7}" + (f" {'baseline':>9}" if baseline else "") + f" {'this':>9}")
for name, row in figures.items():
    print(f"{name:8} {row['file_bytes']:7}" + (f" {shown(row['baseline_cpu_percent']):>9}" if baseline else "")
          + f" {shown(row['cpu_percent']):>9}")
with open(out, "w") as f:
    json.dump({"seconds": seconds, "items": figures}, f)
