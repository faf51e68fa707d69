"""Runs `zelbo inspect` on every screenshot in a folder and compares its answer with
the JSON file beside the screenshot; on copies of one of them zoomed as a browser would,
checks that it reads them at their scale, or names the zoom below the smallest scale
it reads; also checks the exit status for unreadable files."""
import json
import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

zelbo, folder = sys.argv[1], pathlib.Path(sys.argv[2])
failures = []

for expected_file in sorted(folder.glob("*.json")):
    expected = json.loads(expected_file.read_text())
    image = expected_file.with_suffix(".png")
    with tempfile.TemporaryDirectory() as scratch:
        annotated = pathlib.Path(scratch) / "annotated.png"
        run = subprocess.run([zelbo, "inspect", str(image), "--annotate", str(annotated)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{image.name}: exit status {run.returncode}: {run.stderr}")
            continue
        if not annotated.exists() or annotated.stat().st_size == 0:
            failures.append(f"{image.name}: no annotated copy written")
    got = json.loads(run.stdout)
    for key in ("located", "origin", "state", "bet", "win", "text", "click_points"):
        if got.get(key) != expected[key]:
            failures.append(f"{image.name}: {key} is {got.get(key)!r}, expected {expected[key]!r}")
    # A screenshot that shows no zoom has a scale of null, written or not.
    if got.get("scale", "missing") != expected.get("scale"):
        failures.append(f"{image.name}: scale is {got.get('scale', 'missing')!r}, expected {expected.get('scale')!r}")
    if not any(expected["note"] in note for note in got.get("notes", [])):
        failures.append(f"{image.name}: no note contains {expected['note']!r}: {got.get('notes')}")

# The game waiting for a bet, shown zoomed in and out, smoothed or by nearest pixels.
# From 110 % up (smoothed, from 150 %) it is read at its scale as at 100 %, and the
# scale is named; below,
# zoomed out, pixels of the page are lost: the game is never located, its state never
# read at the wrong offsets, and the zoom is named instead. (Zoomed in below 110 %, the
# stripe could still hold the template and the locator take it; measured around its
# anchor, it is not read.) PIL's nearest copy at 150 % is left out: its rows do not
# fall on one grid as a browser's do (the scenes of tests/data/scaled are Chromium's).
waiting_state = json.loads((folder / "waiting.json").read_text())["state"]
with tempfile.TemporaryDirectory() as scratch:
    waiting = Image.open(folder / "waiting.png").convert("RGB")
    for percent, resampling in ((80, Image.Resampling.BOX), (67, Image.Resampling.NEAREST),
                                (50, Image.Resampling.BILINEAR), (90, Image.Resampling.BOX),
                                (90, Image.Resampling.NEAREST), (110, Image.Resampling.BILINEAR),
                                (110, Image.Resampling.NEAREST), (125, Image.Resampling.BILINEAR),
                                (125, Image.Resampling.NEAREST), (150, Image.Resampling.BILINEAR),
                                (200, Image.Resampling.BILINEAR),
                                (200, Image.Resampling.NEAREST)):
        factor = 2 / 3 if percent == 67 else percent / 100
        zoomed = pathlib.Path(scratch) / f"zoomed-{percent}-{resampling.name.lower()}.png"
        waiting.resize((round(waiting.width * factor), round(waiting.height * factor)), resampling).save(zoomed)
        run = subprocess.run([zelbo, "inspect", str(zoomed)], capture_output=True, text=True)
        got = json.loads(run.stdout) if run.returncode == 0 else {}
        # Smoothed, the game is read from 150 % up; at 110 and 125 % it may be read,
        # but only right, or it is named.
        smoothed_below = resampling == Image.Resampling.BILINEAR and 110 <= percent < 150
        if smoothed_below and got.get("located") is True and got.get("state") == waiting_state:
            continue
        if percent >= 110 and not smoothed_below:
            if got.get("located") is not True or got.get("state") != waiting_state or got.get("scale") != factor:
                failures.append(f"{zoomed.name}: located {got.get('located')!r}, state {got.get('state')!r}, "
                                f"scale {got.get('scale')!r}; expected {waiting_state} read at {factor}")
            continue
        note = f"Page zoom {percent} % - press Ctrl+0 in the browser"
        if (got.get("located") is not False or got.get("state", "missing") is not None
                or got.get("scale") != percent / 100 or note not in got.get("notes", [])):
            failures.append(f"{zoomed.name}: located {got.get('located')!r}, state {got.get('state')!r}, "
                            f"scale {got.get('scale')!r}, notes {got.get('notes')!r}; expected the note {note!r}")

with tempfile.TemporaryDirectory() as scratch:
    not_an_image = pathlib.Path(scratch) / "broken.png"
    not_an_image.write_text("this is not a picture")
    for path in (not_an_image, pathlib.Path(scratch) / "missing.png"):
        run = subprocess.run([zelbo, "inspect", str(path)], capture_output=True, text=True)
        if run.returncode != 2 or not run.stderr.startswith("zelbo inspect: cannot read"):
            failures.append(f"{path.name}: status {run.returncode}, stderr {run.stderr!r}")

print("\n".join(failures) if failures else "inspect: all screenshots read as expected")
sys.exit(1 if failures else 0)
