"""`zelbo.exe inspect` under Wine on the screenshots of tests/data/inspect and on
zoomed copies of one: the answers the Linux program is tested for, and, when
ZELBO_LINUX_ZELBO names the Linux program, the very same bytes on standard output."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

zelbo, folder = sys.argv[1], pathlib.Path(sys.argv[2])
linux = os.environ.get("ZELBO_LINUX_ZELBO")
failures = []


def inspect(image, *more):
    return subprocess.run(["wine", zelbo, "inspect", str(image), *more], capture_output=True)


with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    images = sorted(folder.glob("*.png"))
    waiting = Image.open(folder / "waiting.png").convert("RGB")
    for percent, resampling in ((80, Image.Resampling.BOX), (67, Image.Resampling.NEAREST),
                                (50, Image.Resampling.BILINEAR), (200, Image.Resampling.NEAREST)):
        factor = 2 / 3 if percent == 67 else percent / 100
        zoomed = scratch / f"zoomed-{percent}.png"
        waiting.resize((round(waiting.width * factor), round(waiting.height * factor)), resampling).save(zoomed)
        images.append(zoomed)

    for image in images:
        run = inspect(image)
        if run.returncode != 0:
            failures.append(f"{image.name}: exit status {run.returncode}: {run.stderr!r}")
            continue
        got = json.loads(run.stdout)
        expected_file = image.with_suffix(".json")
        if expected_file.exists():
            expected = json.loads(expected_file.read_text())
            for key in ("located", "origin", "state", "bet", "win", "text", "click_points"):
                if got.get(key) != expected[key]:
                    failures.append(f"{image.name}: {key} is {got.get(key)!r}, expected {expected[key]!r}")
            if got.get("scale") != expected.get("scale"):
                failures.append(f"{image.name}: scale is {got.get('scale')!r}")
            if not any(expected["note"] in note for note in got.get("notes", [])):
                failures.append(f"{image.name}: no note contains {expected['note']!r}")
        elif image.name.startswith("zoomed-") and image.name != "zoomed-200.png":
            percent = int(image.stem.split("-")[1])
            if got.get("located") is not False or got.get("scale") != percent / 100:
                failures.append(f"{image.name}: located {got.get('located')!r}, scale {got.get('scale')!r}")
        if linux:
            theirs = subprocess.run([linux, "inspect", str(image)], capture_output=True)
            if theirs.stdout != run.stdout:
                failures.append(f"{image.name}: not the Linux program's bytes:\n  {run.stdout!r}\n  {theirs.stdout!r}")

    # The annotated copy: the picture's size, the click points' crosses in magenta.
    annotated = scratch / "annotated.png"
    run = inspect(folder / "waiting.png", "--annotate", str(annotated))
    if run.returncode != 0 or not annotated.exists():
        failures.append(f"waiting.png: no annotated copy: {run.stderr!r}")
    else:
        drawn = Image.open(annotated).convert("RGB")
        spin = json.loads(run.stdout)["click_points"][0]
        if drawn.size != waiting.size or drawn.getpixel((spin[0] + 3, spin[1])) != (255, 0, 255):
            failures.append(f"waiting.png: annotated copy {drawn.size}, at the spin point "
                            f"{drawn.getpixel((spin[0] + 3, spin[1]))}")

    broken = scratch / "broken.png"
    broken.write_text("this is not a picture")
    for path in (broken, scratch / "missing.png"):
        run = inspect(path)
        if run.returncode != 2 or not run.stderr.startswith(b"zelbo inspect: cannot read"):
            failures.append(f"{path.name}: status {run.returncode}, stderr {run.stderr!r}")

compared = "byte for byte with the Linux program" if linux else "against the expected answers"
print("\n".join(failures) if failures else f"inspect under Wine: {len(images)} screenshots read as expected, {compared}")
sys.exit(1 if failures else 0)
