"""Runs `zelbo inspect` on every screenshot in a folder and compares its answer with
the JSON file beside the screenshot; also checks the exit status for unreadable files."""
import json
import pathlib
import subprocess
import sys
import tempfile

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
    if not any(expected["note"] in note for note in got.get("notes", [])):
        failures.append(f"{image.name}: no note contains {expected['note']!r}: {got.get('notes')}")

with tempfile.TemporaryDirectory() as scratch:
    not_an_image = pathlib.Path(scratch) / "broken.png"
    not_an_image.write_text("this is not a picture")
    for path in (not_an_image, pathlib.Path(scratch) / "missing.png"):
        run = subprocess.run([zelbo, "inspect", str(path)], capture_output=True, text=True)
        if run.returncode != 2 or not run.stderr.startswith("zelbo inspect: cannot read"):
            failures.append(f"{path.name}: status {run.returncode}, stderr {run.stderr!r}")

print("\n".join(failures) if failures else "inspect: all screenshots read as expected")
sys.exit(1 if failures else 0)
