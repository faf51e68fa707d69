"""Runs `zelbo inspect` on the scenes of tests/data/scaled (the reference game drawn by
Chromium at display scales and page zoom levels, see tests/browser/make_scaled_scenes.py)
and compares what it reads with what the page shows. At a scale the game is played at,
it must be located and read exactly (state, bet, win, text), the scale named, and its
origin and click points must fall on the page pixels they stand for; below the smallest,
the zoom is named as before and nothing is read. Prints a table by scale.

  check_scaled_scenes.py ZELBO FOLDER SMALLEST SMALLEST_SMOOTHED SCALED_TWICE

SMALLEST is the smallest scale read, SMALLEST_SMOOTHED the smallest read where the
browser smoothed the page, SCALED_TWICE the scale (a display's with the page zoomed)
at which a smoothed page is not read. Below SMALLEST_SMOOTHED, a page copied by nearest
pixels whose tiles the browser drew on grids of their own is not read either (the
window says so in its notes); the table counts those scenes apart."""
import collections
import json
import pathlib
import subprocess
import sys

zelbo, folder = sys.argv[1], pathlib.Path(sys.argv[2])
smallest, smallest_smoothed, scaled_twice = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])


def read_at(percent, smooth):
    if smooth:
        return percent >= max(smallest, smallest_smoothed) and percent != scaled_twice
    return percent >= smallest

# Click points relative to the game origin, by move code (3 has none).
CLICK_OFFSETS = [(220, 87), (108, 177), (108, 217), None, (-31, 139), (1, 171), None]

failures = []
table = collections.defaultdict(lambda: [0, 0, 0, 0])  # located, read right, scenes, tiles apart
for expected_file in sorted(folder.glob("*.json")):
    expected = json.loads(expected_file.read_text())
    name = expected_file.stem
    run = subprocess.run([zelbo, "inspect", str(expected_file.with_suffix(".png"))], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append(f"{name}: exit status {run.returncode}: {run.stderr}")
        continue
    got = json.loads(run.stdout)
    scale = expected["scale"]
    percent = round(scale * 100)
    row = table[(expected["display"], expected["zoom"], "smooth" if expected["smooth"] else "sharp")]
    row[2] += 1
    problems = []
    if not read_at(percent, expected["smooth"]):
        # As before: not read, and where the scale is named, named right.
        named = [n for n in got["notes"] if "zoom" in n or "scale" in n]
        if got["located"] or got["state"] is not None or any(f"{percent} %" not in n for n in named):
            problems.append(f"not read at {percent} %: located {got['located']}, state {got['state']}, "
                            f"notes {named}")
    elif (percent < smallest_smoothed and not got["located"] and got["state"] is None
          and any("tiles that fall apart" in n for n in got["notes"])
          and any(f"{percent} %" in n for n in got["notes"] if "zoom" in n or "scale" in n)):
        row[3] += 1
    else:
        row[0] += got["located"]
        for key in ("state", "bet", "win", "text"):
            if got.get(key) != expected[key]:
                problems.append(f"{key} is {got.get(key)!r}, the page shows {expected[key]!r}")
        if got.get("scale") != scale:
            problems.append(f"scale is {got.get('scale')!r}, expected {scale}")
        # A page pixel covers `scale` screen pixels from page x * scale on.
        ox, oy = expected["page_origin"]

        def on_page_pixel(point, page):
            return all(page[i] * scale - 1 <= point[i] <= (page[i] + 1) * scale for i in (0, 1))

        if got["located"]:
            if not on_page_pixel(got["origin"], (ox, oy)):
                problems.append(f"origin {got['origin']} is not on page pixel {(ox, oy)}")
            for code, offset in enumerate(CLICK_OFFSETS):
                if offset is None:
                    continue
                page = (ox + offset[0], oy + offset[1])
                if not on_page_pixel(got["click_points"][code], page):
                    problems.append(f"click point {code} {got['click_points'][code]} is not on page pixel {page}")
        if not problems:
            row[1] += 1
    failures.extend(f"{name}: {p}" for p in problems)

print(f"{'display':>8} {'zoom':>5} {'drawn':>7} {'located':>8} {'read right':>11}   ((named): not read, as before)")
for (display, zoom, drawn), (located, right, scenes, apart) in sorted(table.items()):
    below = not read_at(round(display * zoom / 100), drawn == "smooth")
    tiles = f"   tiles apart, named: {apart} of {scenes}" if apart else ""
    print(f"{display:>6} % {zoom:>3} % {drawn:>7} {'(named)' if below else f'{located}/{scenes}':>8} "
          f"{'(named)' if below else f'{right} of {scenes}':>11}{tiles}")
print("\n".join(failures))
scenes = sum(row[2] for row in table.values())
print(f"{scenes - len({f.split(':')[0] for f in failures})} passed, {len({f.split(':')[0] for f in failures})} failed")
sys.exit(1 if failures or not scenes else 0)
