"""Makes the scaled scenes of tests/data/scaled: the reference game drawn by headless
Chromium itself at display scales (--force-device-scale-factor) and page zoom levels
(the profile's default zoom, as Ctrl+plus leaves it), copied by nearest pixels as the
page asks (image-rendering: pixelated) and smoothed as a page that leaves the browser
to scale it is. Each screenshot gets a JSON file beside it with what the page shows:
its state (from the page's own truth), bet, win, text value, its origin in page pixels
and the scale it is shown at.

  make_scaled_scenes.py --chromium PATH --root REPO [--out FOLDER] [--only NAME-PREFIX]

The scenes are committed; run this again after the reference game's look changes."""
import argparse
import json
import math
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_reference_game as reference  # noqa: E402

from PIL import Image  # noqa: E402

# The page's own size: zoomed, the window grows with the zoom, so that the page still
# holds the whole game, as a user who zooms in makes room for it.
PAGE = (760, 520)
# (display scale, page zoom) in percent.
SCALES = [(125, 100), (150, 100), (175, 100), (200, 100),
          (100, 90), (100, 110), (100, 125), (100, 150), (100, 175), (100, 200),
          (150, 110)]
# Moments of the game, at origins a pixel or two apart, so that the page's pixels fall
# differently on the screen's.
STATES = [
    ("waiting", {"demo": "waiting", "bet": 5, "x": 380, "y": 200}),
    ("amount", {"demo": "amount", "bet": 4, "win": 129, "bonus": 1500, "x": 401, "y": 197}),
    ("banner", {"demo": "banner", "bet": 2, "x": 390, "y": 211}),
    ("start", {"demo": "start", "x": 377, "y": 205}),
    ("button5", {"demo": "button5", "bet": 3, "x": 395, "y": 203}),
]


def flags(profile, display, window):
    return ["--no-sandbox", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--force-device-scale-factor={display / 100}", "--force-color-profile=srgb", "--hide-scrollbars",
            f"--user-data-dir={profile}", f"--window-size={window[0]},{window[1]}", "--virtual-time-budget=5000"]


def chromium(path, display, zoom, args, url):
    with tempfile.TemporaryDirectory() as profile:
        if zoom != 100:
            # Chromium keeps zoom levels as powers of 1.2.
            prefs = pathlib.Path(profile) / "Default" / "Preferences"
            prefs.parent.mkdir()
            prefs.write_text(json.dumps({"partition": {"default_zoom_level": {"x": math.log(zoom / 100, 1.2)}}}))
        window = (round(PAGE[0] * zoom / 100), round(PAGE[1] * zoom / 100))
        run = subprocess.run([path, *flags(profile, display, window), *args, url], capture_output=True, text=True,
                             timeout=120)
    if run.returncode != 0:
        sys.exit(f"chromium: status {run.returncode}: {run.stderr[-2000:]}")
    return run.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", default=None)
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    out = pathlib.Path(options.out or pathlib.Path(options.root) / "tests/data/scaled")
    out.mkdir(parents=True, exist_ok=True)
    server = reference.serve(options.root)
    for state_name, params in STATES:
        # What the page says it shows, which no scale changes.
        dom = chromium(options.chromium, 100, 100, ["--dump-dom"], reference.game_url(server, params))
        title = re.search(r"<title>(.*?)</title>", dom, re.S)
        truth = reference.parse_title(title[1] if title else "")
        if truth is None:
            sys.exit(f"{state_name}: the title does not carry the truth: {dom[:200]!r}")
        amount = params["demo"] == "amount"
        for smooth in (False, True):
            for display, zoom in SCALES:
                name = f"{state_name}-display{display}-zoom{zoom}-{'smooth' if smooth else 'sharp'}"
                if not name.startswith(options.only):
                    continue
                query = dict(params, smooth=1) if smooth else params
                picture = out / f"{name}.png"
                chromium(options.chromium, display, zoom, [f"--screenshot={picture}"],
                         reference.game_url(server, query))
                # Smaller files, the same pixels.
                Image.open(picture).convert("RGB").save(picture, optimize=True)
                expected = {
                    "display": display, "zoom": zoom, "smooth": smooth,
                    "scale": round(display * zoom / 10000, 4),
                    "page_origin": [params["x"], params["y"]],
                    "state": truth["state"],
                    "bet": params.get("bet", 0) if params["demo"] != "start" else 0,
                    "win": params["win"] if amount else 0,
                    "text": params["bonus"] if amount and params.get("bonus") else None,
                }
                (out / f"{name}.json").write_text(json.dumps(expected, indent=1, sort_keys=True) + "\n")
                print(name, Image.open(picture).size, flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()
