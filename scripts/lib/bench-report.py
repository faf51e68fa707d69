"""Turns the benchmark outputs in a folder into a table and one closing JSON line."""
import json
import pathlib
import re
import sys

folder = pathlib.Path(sys.argv[1])
if (folder / "build.txt").exists():
    print((folder / "build.txt").read_text().strip())


def benchmarks(name):
    path = folder / name
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    # With repetitions, the median of each; otherwise the single runs.
    medians = {b["run_name"]: b for b in data["benchmarks"]
               if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"}
    if medians:
        return medians
    return {b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


match, read, probe = benchmarks("match.json"), benchmarks("read.json"), benchmarks("probe.json")
rows = []
print(f"{'benchmark':44} {'ms':>10} {'x read':>8}")
for name, b in match.items():
    size = name.split("/")[1]
    floor = match.get(f"BM_ReadBytes/{size}")
    ratio = ms(b) / ms(floor) if floor else float("nan")
    print(f"{name:44} {ms(b):10.4f} {ratio:8.2f}")
for name, b in {**read, **probe}.items():
    print(f"{name:44} {ms(b):10.4f}")


def worst(prefix, size, cases):
    values = [ms(b) for n, b in match.items() if n.startswith(prefix) and f"/{size}/" in n
              and any(c in n for c in cases)]
    return max(values) if values else None


read960 = ms(match["BM_ReadBytes/960"]) if "BM_ReadBytes/960" in match else None
fast_worst = worst("BM_Fast_", 960, ("Page", "TopRows"))
plain_worst = worst("BM_Plain_", 960, ("Page", "TopRows"))
tiled_worst = worst("BM_Fast_", 960, ("Tiled",))
opencv = [ms(b) for n, b in match.items() if n.startswith("BM_Opencv_") and n.endswith("/960")]

capture = {}
capture_file = folder / "capture.txt"
if capture_file.exists():
    for line in capture_file.read_text().splitlines():
        m = re.search(r"(shm|plain)\s+median ([\d.]+) ms", line)
        if m:
            capture[m[1]] = float(m[2])
        print(line)

monitor = json.loads((folder / "monitor.json").read_text()) if (folder / "monitor.json").exists() else {}
if monitor:
    print(f"monitoring the game at 1920 x 1080: {monitor['cpu_percent']:.3f} % of one core over "
          f"{monitor['seconds']:.0f} s, peak resident memory {monitor['peak_rss_mb']:.1f} MB")

window = json.loads((folder / "window.json").read_text()) if (folder / "window.json").exists() else {}
if window:
    window_log = folder / "window-run.log"
    located = window_log.exists() and "line 0: Monitoring game..." in window_log.read_text().splitlines()
    print(f"the window monitoring the game at 1920 x 1080: {window['cpu_percent']:.3f} % of one core over "
          f"{window['seconds']:.0f} s, peak resident memory {window['peak_rss_mb']:.1f} MB"
          + ("" if located else " (it never found the game: not a monitoring figure)"))
# Searching and monitoring at each display size, with the baseline's figures beside them.
def idle(state, label, baseline=False):
    path = folder / f"idle-{state}-{label}{'-baseline' if baseline else ''}.json"
    return json.loads(path.read_text()) if path.exists() else {}


def located(state, label, baseline=False):
    log = folder / f"idle-{state}-{label}{'-baseline' if baseline else ''}.log"
    lines = log.read_text().splitlines() if log.exists() else []
    return bool(lines) and '"located":true' in lines[-1]


idle_rows = [(state, label) for label in ("1080p", "4k") for state in ("search", "monitor")
             if idle(state, label)]
has_baseline = any(idle(state, label, True) for state, label in idle_rows)
if idle_rows:
    print(f"{'state':10} {'display':8} {'CPU % before':>13} {'CPU % after':>12} {'peak MB before':>15} "
          f"{'peak MB after':>14}" if has_baseline else
          f"{'state':10} {'display':8} {'CPU % of a core':>16} {'peak resident MB':>17}")
for state, label in idle_rows:
    now, before = idle(state, label), idle(state, label, True)
    note = ""
    if state == "monitor" and not located(state, label):
        note = " (the game was never located: not a monitoring figure)"
    if has_baseline:
        print(f"{state:10} {label:8} {before.get('cpu_percent', float('nan')):13.3f} {now['cpu_percent']:12.3f} "
              f"{before.get('peak_rss_mb', float('nan')):15.1f} {now['peak_rss_mb']:14.1f}{note}")
    else:
        print(f"{state:10} {label:8} {now['cpu_percent']:16.3f} {now['peak_rss_mb']:17.1f}{note}")

# Wayland beside X11 on screens of 1280 x 800: one capture of the whole screen, and the
# console program searching and monitoring.
def capture_ms(name, kind):
    path = folder / name
    m = re.search(kind + r"\S*\s+(?:\([^)]*\)\s+)?median ([\d.]+) ms", path.read_text()) if path.exists() else None
    return float(m[1]) if m else None


capture_800p, capture_wayland = capture_ms("capture-800p.txt", "shm"), capture_ms("capture-wayland.txt", "wayland")
if capture_wayland is not None or idle("search", "wayland"):
    print("1280 x 800, X11 beside Wayland:")
    if capture_800p is not None or capture_wayland is not None:
        nan = float("nan")
        print(f"  one capture of the whole screen: X11 (MIT-SHM) {nan if capture_800p is None else capture_800p:.2f} ms,"
              f" Wayland (a copy of the newest frame) {nan if capture_wayland is None else capture_wayland:.2f} ms")
    print(f"  {'state':10} {'X11 CPU %':>10} {'Wayland CPU %':>14} {'X11 peak MB':>12} {'Wayland peak MB':>16}")
    for state in ("search", "monitor"):
        x11, wl = idle(state, "800p"), idle(state, "wayland")
        note = ""
        if state == "monitor" and not (located(state, "800p") and located(state, "wayland")):
            note = " (the game was not located on both: not a monitoring figure)"
        print(f"  {state:10} {x11.get('cpu_percent', float('nan')):10.3f} {wl.get('cpu_percent', float('nan')):14.3f} "
              f"{x11.get('peak_rss_mb', float('nan')):12.1f} {wl.get('peak_rss_mb', float('nan')):16.1f}{note}")

paint = json.loads((folder / "first-paint.json").read_text()) if (folder / "first-paint.json").exists() else {}
if paint:
    print(f"the window's first paint after its start: median {paint['median_ms']:.0f} ms of "
          f"{len(paint['times_ms'])} starts ({', '.join(f'{t:.0f}' for t in paint['times_ms'])} ms)")

# The Windows program under Wine beside the Win32 test game.
def loaded(name):
    path = folder / name
    return json.loads(path.read_text()) if path.exists() else {}


windows = {name: loaded(f"win-{name}.json") for name in ("console", "window", "first-paint", "console-found",
                                                          "window-found")}
if windows["console"] or windows["window"]:
    print("Windows under Wine, monitoring the Win32 test game:")
    for name, label in (("console", "zelbo.exe run"), ("window", "zelbo.exe window")):
        if windows[name]:
            print(f"  {label:18} {windows[name]['cpu_percent']:.3f} % of one core over "
                  f"{windows[name]['seconds']:.0f} s, peak resident memory {windows[name]['peak_rss_mb']:.1f} MB")
    for name, label in (("first-paint", "window's first paint"), ("window-found", "window: game found"),
                        ("console-found", "console: game found")):
        if windows[name]:
            times = windows[name]["times_ms"]
            print(f"  {label:22} median {windows[name]['median_ms']:.0f} ms of {len(times)} starts "
                  f"({', '.join(f'{t:.0f}' for t in times)} ms)")

if "BM_StateRead_At150" in read and "BM_StateRead_Partial" in read:
    print(f"state read of a located game: {ms(read['BM_StateRead_Partial']):.3f} ms at 100 %, "
          f"{ms(read['BM_StateRead_At150']):.3f} ms at 150 % by nearest pixels, "
          f"{ms(read['BM_StateRead_At150_Smoothed']):.3f} ms at 150 % smoothed (goal under 2 ms); "
          f"search near it at 150 % {ms(read['BM_LocateAt150']):.3f} ms; "
          f"finding it at 150 % from nothing {ms(read['BM_FindGameAt150']):.1f} ms")

ticker_file = folder / "ticker.txt"
if ticker_file.exists():
    print(ticker_file.read_text().rstrip())
ticker = json.loads((folder / "ticker.json").read_text())["items"] if (folder / "ticker.json").exists() else {}

result = {
    "build": (folder / "build.txt").read_text().strip() if (folder / "build.txt").exists() else None,
    "match_worst_ms": fast_worst,
    "read_same_bytes_ms": read960,
    "match_to_read_ratio": fast_worst / read960 if fast_worst and read960 else None,
    "plain_worst_ms": plain_worst,
    "match_pathological_ms": tiled_worst,
    "opencv_ms": max(opencv) if opencv else None,
    "state_read_ms": ms(read["BM_StateRead_Partial"]) if "BM_StateRead_Partial" in read else None,
    "text_line_ms": ms(read["BM_ReadTextLine"]) if "BM_ReadTextLine" in read else None,
    # The game shown at 150 %: its state read (copied by nearest pixels, and smoothed),
    # the search near it, and finding it from nothing (six searches, the probe, the grid).
    "state_read_150_ms": ms(read["BM_StateRead_At150"]) if "BM_StateRead_At150" in read else None,
    "state_read_150_smoothed_ms": ms(read["BM_StateRead_At150_Smoothed"])
    if "BM_StateRead_At150_Smoothed" in read else None,
    "locate_150_ms": ms(read["BM_LocateAt150"]) if "BM_LocateAt150" in read else None,
    "find_150_ms": ms(read["BM_FindGameAt150"]) if "BM_FindGameAt150" in read else None,
    # Why the game is not found, over a 1280 x 800 snapshot without it.
    "scale_probe_ms": ms(probe["BM_ScaleProbe_NoGame"]) if "BM_ScaleProbe_NoGame" in probe else None,
    "capture_shm_ms": capture.get("shm"),
    "capture_plain_ms": capture.get("plain"),
    "monitor_cpu_percent": monitor.get("cpu_percent"),
    "monitor_peak_rss_mb": monitor.get("peak_rss_mb"),
    "window_cpu_percent": window.get("cpu_percent"),
    "window_peak_rss_mb": window.get("peak_rss_mb"),
    "window_first_paint_ms": paint.get("median_ms"),
    "search_cpu_percent": idle("search", "1080p").get("cpu_percent"),
    "search_cpu_percent_4k": idle("search", "4k").get("cpu_percent"),
    "monitor_cpu_percent_4k": idle("monitor", "4k").get("cpu_percent"),
    "search_peak_rss_mb": idle("search", "1080p").get("peak_rss_mb"),
    "search_peak_rss_mb_4k": idle("search", "4k").get("peak_rss_mb"),
    "monitor_peak_rss_mb_4k": idle("monitor", "4k").get("peak_rss_mb"),
    "match_pathological_ratio": tiled_worst / read960 if tiled_worst and read960 else None,
    # The window with its news strip scrolling.
    "ticker_short_cpu_percent": ticker.get("short", {}).get("cpu_percent"),
    "ticker_60kb_cpu_percent": ticker.get("60 KB", {}).get("cpu_percent"),
    # X11 and Wayland at 1280 x 800.
    "capture_800p_shm_ms": capture_800p,
    "wayland_capture_ms": capture_wayland,
    "search_cpu_percent_800p": idle("search", "800p").get("cpu_percent"),
    "monitor_cpu_percent_800p": idle("monitor", "800p").get("cpu_percent"),
    "wayland_search_cpu_percent": idle("search", "wayland").get("cpu_percent"),
    "wayland_monitor_cpu_percent": idle("monitor", "wayland").get("cpu_percent"),
    "wayland_search_peak_rss_mb": idle("search", "wayland").get("peak_rss_mb"),
    "wayland_monitor_peak_rss_mb": idle("monitor", "wayland").get("peak_rss_mb"),
    "windows_console_cpu_percent": windows["console"].get("cpu_percent"),
    "windows_window_cpu_percent": windows["window"].get("cpu_percent"),
    "windows_first_paint_ms": windows["first-paint"].get("median_ms"),
    "windows_window_found_ms": windows["window-found"].get("median_ms"),
    "windows_console_found_ms": windows["console-found"].get("median_ms"),
}
if has_baseline:
    result["baseline"] = {f"{state}_{key}_{label}": idle(state, label, True).get(key)
                          for state, label in idle_rows for key in ("cpu_percent", "peak_rss_mb")}
    result["baseline"]["ticker_short_cpu_percent"] = ticker.get("short", {}).get("baseline_cpu_percent")
    result["baseline"]["ticker_60kb_cpu_percent"] = ticker.get("60 KB", {}).get("baseline_cpu_percent")
def rounded(v):
    if isinstance(v, float):
        return round(v, 4)
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


print(json.dumps({k: rounded(v) for k, v in result.items()}))
