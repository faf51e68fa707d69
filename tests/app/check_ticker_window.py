"""The news strip in the real window on an X display: served from a loopback server
with --ticker-url, it shows red over the placeholder and scrolls (two screenshots of
the window differ only inside the strip); started with Control held, there is no
strip and the server is never asked. Skips (exit 77) without a display."""
import http.server
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime, timedelta

from PIL import Image, ImageChops

zelbo = sys.argv[1]
TITLE = "Murkwell Zelbo 2.4 - Vantro version"
SKIN_W, SKIN_H = 227, 328
if not os.environ.get("DISPLAY"):
    print("no display")
    sys.exit(77)


def stamp(moment):
    return f"{moment.month}/{moment.day}/{moment.year} {moment.hour}:{moment.minute:02d}"


now = datetime.now()
TICKER = "\r\n".join([stamp(now - timedelta(days=1)), stamp(now + timedelta(days=1)), "600", "VANTRO",
                      "Tonight only: the haunted reels pay double on every skull, so bring your luck"]) + "\r\n"
requests = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        requests.append(self.path)
        body = TICKER.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_address[1]}/tickertext/ticker.txt"
failures = []


def window_id():
    """The window's id once the window manager lists it, which can be after the strip
    showed: the file comes from this machine at once."""
    deadline = time.time() + 10
    while time.time() < deadline:
        window = listed_window()
        if window:
            return window
        time.sleep(0.05)
    return None


def listed_window():
    listing = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True, text=True).stdout
    for token in listing.replace(",", " ").split():
        if token.startswith("0x"):
            name = subprocess.run(["xprop", "-id", token, "_NET_WM_NAME"], capture_output=True, text=True).stdout
            if f'"{TITLE}"' in name:
                return token
    return None


def geometry(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    field = {line.split(":")[0].strip(): line.split(":")[1].strip() for line in info.splitlines() if ":" in line}
    return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
            int(field["Width"]), int(field["Height"]))


def shot(folder, name):
    path = folder / name
    subprocess.run([zelbo, "screenshot", str(path)], check=True, capture_output=True)
    return Image.open(path).convert("RGB")


def open_window(folder, lines, wanted):
    """Starts the window and reads its output in the background until `wanted` shows."""
    env = dict(os.environ, XDG_RUNTIME_DIR=str(folder))
    process = subprocess.Popen([zelbo, "--verbose", "--config", str(folder / "Tarnwick.ini"), "--ticker-url", url],
                               stdout=subprocess.PIPE, text=True, env=env)
    threading.Thread(target=lambda: [lines.append(line.strip()) for line in process.stdout], daemon=True).start()
    deadline = time.time() + 15
    while time.time() < deadline and wanted not in lines:
        time.sleep(0.05)
    return process


def close(process):
    process.terminate()
    process.wait(10)


with tempfile.TemporaryDirectory() as scratch:
    folder = pathlib.Path(scratch)
    lines = []
    process = open_window(folder, lines, "ticker shown")
    try:
        window = window_id() if "ticker shown" in lines else None
        if "ticker shown" not in lines:
            failures.append(f"no strip appeared: {lines}")
        elif window is None:
            failures.append("the window manager never listed the window")
        else:
            x, y, width, height = geometry(window)
            top = y + height - SKIN_H  # the skin lies below the menu bar
            strip = (x + SKIN_W - 75, top + SKIN_H - 17, x + SKIN_W - 4, top + SKIN_H - 3)
            time.sleep(0.5)
            first = shot(folder, "first.png")
            time.sleep(0.4)
            second = shot(folder, "second.png")
            area = (x, y, x + width, y + height)
            changed = ImageChops.difference(first.crop(area), second.crop(area)).getbbox()
            if changed is None:
                failures.append("the strip did not move between two screenshots")
            else:
                box = (changed[0] + x, changed[1] + y, changed[2] + x, changed[3] + y)
                if box[0] < strip[0] or box[1] < strip[1] or box[2] > strip[2] or box[3] > strip[3]:
                    failures.append(f"pixels changed outside the strip {strip}: {box}")
            red = sum(1 for p in first.crop(strip).getdata() if p == (255, 0, 0))
            if red < 71 * 14 // 3:
                failures.append(f"the strip is not red: {red} red pixels")
            screenshots = pathlib.Path(sys.argv[2])
            screenshots.mkdir(parents=True, exist_ok=True)
            first.crop((max(x - 4, 0), max(y - 30, 0), x + width + 4, y + height + 4)).save(
                screenshots / "window-news-strip.png")
    finally:
        close(process)

    asked = len(requests)
    subprocess.run(["xdotool", "keydown", "ctrl"], check=True)
    try:
        lines = []
        process = open_window(folder, lines, "window painted")
        time.sleep(2)
        if len(requests) != asked:
            failures.append("the strip was downloaded with Control held")
        if "ticker shown" in lines:
            failures.append("a strip appeared with Control held")
        close(process)
    finally:
        subprocess.run(["xdotool", "keyup", "ctrl"], check=True)

server.shutdown()
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
