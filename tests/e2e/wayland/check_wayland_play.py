"""The assistant on a Wayland desktop (scripts/lib/with-wayland) against the reference
game in Chromium, through the real screen-share portal: its counters must equal the
page's own truth with no click off the game's buttons, for `zelbo run --autoplay` and for
the window; a window put over the game gets no click and play goes on once it is gone;
the share's dialog, refused or with no portal behind it, is said plainly. Screenshots go
to the screenshots folder. Skips (exit 77) without a Wayland desktop.

    check_wayland_play.py ZELBO CHROMIUM GAME_HTML SCREENSHOTS run|window|refused
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

zelbo, chromium, game_page, screenshots, case = sys.argv[1:6]
if not os.environ.get("WAYLAND_DISPLAY"):
    print("no Wayland desktop (scripts/lib/with-wayland starts one)")
    sys.exit(77)
os.makedirs(screenshots, exist_ok=True)
folder = tempfile.mkdtemp(prefix="zelbo-wayland-e2e-")
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def note(text):
    print("[ wayland  ] " + text, flush=True)


def answer(*lines):
    """What the test portal's dialog answers at the next starts, in turn (the last for
    every start after)."""
    state = os.path.join(os.environ["XDG_RUNTIME_DIR"], "zelbo-test-portal")
    os.makedirs(state, exist_ok=True)
    with open(os.path.join(state, "answer"), "w") as f:
        f.write("\n".join(lines) + "\n")


def wait(condition, seconds, step=0.1):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Browser:
    """Chromium as a Wayland client showing one page in an app window, its pages' titles
    read through its DevTools endpoint."""

    def __init__(self, name, url, width, height):
        self.profile = os.path.join(folder, name)
        os.makedirs(self.profile)
        self.process = subprocess.Popen(
            [chromium, "--ozone-platform=wayland", "--no-sandbox", "--test-type", "--force-device-scale-factor=1",
             "--force-color-profile=srgb", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--disable-features=Translate,MediaRouter", "--password-store=basic",
             "--noerrdialogs", "--hide-scrollbars", "--allow-file-access-from-files",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), "--app=" + url],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        wait(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 30)
        self.port = int(open(port_file).read().split()[0])

    def title(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=2) as reply:
                pages = json.load(reply)
        except OSError:
            return ""
        return next((p["title"] for p in pages if p.get("type") == "page"), "")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


TRUTH = re.compile(r"clicks=(\d+) stray=(\d+) spins=(\d+) tokens=(-?\d+) best=(\d+) state=([X.0-9]{7})")


def truth(browser):
    match = TRUTH.search(browser.title())
    if not match:
        return None
    clicks, stray, spins, tokens, best = (int(g) for g in match.groups()[:5])
    return {"clicks": clicks, "stray": stray, "spins": spins, "tokens": tokens, "best": best,
            "state": match.group(6)}


def quiet_spin(browser):
    """A moment at which the page has started a spin that the assistant has had time to
    see: every spin before it is complete and counted on both sides, none is half
    counted."""
    before = truth(browser)
    deadline = time.time() + 40
    while time.time() < deadline:
        now = truth(browser)
        if before and now and before["state"][1] == "X" and now["state"][1] == ".":
            time.sleep(1.6)
            later = truth(browser)
            if later and later["state"][1] == "." and later["spins"] == now["spins"]:
                return later
        before = now
        time.sleep(0.02)
    return None


class Program:
    """zelbo with its standard output collected line by line."""

    def __init__(self, *arguments):
        self.lines = []
        self.errors = []
        self.process = subprocess.Popen([zelbo, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, cwd=folder)
        for stream, into in ((self.process.stdout, self.lines), (self.process.stderr, self.errors)):
            threading.Thread(target=lambda s=stream, i=into: i.extend(line.rstrip("\n") for line in s),
                             daemon=True).start()

    def wait_for(self, text, seconds, start=0):
        return wait(lambda: any(line.startswith(text) for line in self.lines[start:]), seconds)

    def last(self, prefix):
        found = [line[len(prefix):] for line in self.lines if line.startswith(prefix)]
        return found[-1] if found else None

    def counters(self):
        return {name: int(self.last(prefix) or 0)
                for name, prefix in (("spins", "line 2: Spins: "), ("best", "line 3: Best: "),
                                     ("tokens", "line 4: Tokens: "))}

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def screenshot(name):
    path = os.path.join(screenshots, name)
    result = subprocess.run([zelbo, "screenshot", path], capture_output=True, text=True, timeout=60, cwd=folder)
    expect(result.returncode == 0, "the screenshot %s: %s" % (name, result.stderr.strip()))
    note("screenshot " + path)


def compare(shown, page, when):
    note("%s: assistant spins %d tokens %d best %d; page spins %d tokens %d best %d; %d clicks, %d off the buttons"
         % (when, shown["spins"], shown["tokens"], shown["best"], page["spins"], page["tokens"], page["best"],
            page["clicks"], page["stray"]))
    for name in ("spins", "tokens", "best"):
        expect(shown[name] == page[name], "%s: %s %d, the page's %d" % (when, name, shown[name], page[name]))
    expect(page["stray"] == 0, when + ": every click the page got landed on a game button")


GAME = "file://%s?x=500&y=250&seed=%%d" % game_page
COVER = ("data:text/html,<title>Cover clicks=0</title><body style='background:%23468' "
         "onmousedown=\"document.title='Cover clicks='+(window.n=(window.n||0)+1)\">")


def cover_clicks(cover):
    match = re.search(r"Cover clicks=(\d+)", cover.title())
    return int(match.group(1)) if match else None


def case_run():
    answer("allow")
    browser = Browser("game", GAME % 7, 960, 760)
    try:
        expect(wait(lambda: truth(browser), 30), "the game did not open")
        run = Program("run", "--autoplay", "--config", os.path.join(folder, "settings.ini"))
        expect(run.wait_for("AutoPlay on", 30), "`zelbo run` never found the game: %s" % run.lines[-5:])
        time.sleep(60)
        page = quiet_spin(browser)
        expect(page, "the page never showed a spin under way")
        status = run.stop(signal.SIGINT)
        expect(status == 0, "`zelbo run` ended with %d" % status)
        summary = json.loads(next(line for line in reversed(run.lines) if line.startswith("{")))
        if page:
            expect(page["spins"] >= 5, "only %d spins in a minute" % page["spins"])
            compare(summary, page, "zelbo run")
    finally:
        browser.close()


def case_window():
    # The dialog takes a while to answer the window's start, as a user reading it does;
    # the screenshots' own starts are allowed at once.
    answer("delay 5000", "allow")
    window = Program("--autoplay", "--verbose", "--config", os.path.join(folder, "settings.ini"))
    browser = None
    cover = None
    try:
        expect(window.wait_for("window painted", 30), "the window did not open: %s" % window.errors[-5:])
        expect(window.wait_for("line 0: Allow the screen share", 10), "the state line did not ask for the share")
        screenshot("wayland-share-asked.png")
        # The game beside the window, which the desktop placed first.
        browser = Browser("game", GAME % 11, 960, 760)
        expect(window.wait_for("AutoPlay on", 40), "the window never pressed AutoPlay: %s" % window.lines[-5:])
        expect(window.wait_for("line 0: Wayland: not kept on top", 5), "the window did not say it is not kept on top")
        started = time.time()
        time.sleep(30)
        screenshot("wayland-window-autoplay.png")
        time.sleep(max(0.0, started + 60 - time.time()))
        page = quiet_spin(browser)
        expect(page, "the page never showed a spin under way")
        if page:
            expect(page["spins"] >= 5, "only %d spins in a minute" % page["spins"])
            compare(window.counters(), page, "the window")

        # Another program's window over the game: not one click on it, and none on the
        # game under it; the state line names it; then play goes on.
        lines = len(window.lines)
        cover = Browser("cover", COVER, 1280, 800)
        expect(wait(lambda: cover_clicks(cover) is not None, 30), "the cover did not open")
        time.sleep(1.0)
        covered = truth(browser)
        expect(window.wait_for("line 0: Game window covered by another window", 20, lines),
               "the state line did not say the game is covered: %s" % window.lines[lines:][-5:])
        screenshot("wayland-covered.png")
        time.sleep(5)
        expect(cover_clicks(cover) == 0, "the window over the game got %s clicks" % cover_clicks(cover))
        still = truth(browser)
        expect(still and covered and still["clicks"] == covered["clicks"],
               "the covered game got clicks: %s then %s" % (covered, still))
        note("covered: %s clicks on the cover, %d on the game under it"
             % (cover_clicks(cover), still["clicks"] - covered["clicks"] if still and covered else -1))
        cover.close()
        cover = None
        expect(wait(lambda: (truth(browser) or {"spins": 0})["spins"] >= still["spins"] + 2, 60),
               "play did not go on once the game was uncovered")
        # A win the page shows and takes away while it is covered is not seen, and so not
        # counted (the spin in progress when the cover came may be one): after the cover,
        # play is compared from one quiet moment to another.
        first = quiet_spin(browser)
        shown_first = window.counters()
        time.sleep(20)
        last = quiet_spin(browser)
        shown_last = window.counters()
        expect(first and last, "the page never showed a spin under way after the cover")
        if first and last:
            note("after the cover: assistant %s, page %s" % (shown_first, first))
            expect(shown_first["spins"] == first["spins"], "after the cover: spins %d, the page's %d"
                   % (shown_first["spins"], first["spins"]))
            played = {name: last[name] - first[name] for name in ("spins", "tokens")}
            counted = {name: shown_last[name] - shown_first[name] for name in ("spins", "tokens")}
            note("then: assistant counted %s, page played %s; %d clicks, %d off the buttons"
                 % (counted, played, last["clicks"], last["stray"]))
            expect(played["spins"] >= 3, "only %d spins after the cover" % played["spins"])
            expect(counted == played, "after the cover the assistant counted %s, the page played %s"
                   % (counted, played))
            expect(last["stray"] == 0, "every click the page got landed on a game button")
    finally:
        window.stop()
        if failures:
            shown = [line for line in window.lines if not line.startswith("line 1: ")]
            print("the window's output but the elapsed time, at the end:\n  " +
                  "\n  ".join(shown[-60:] + window.errors[-20:]))
        if cover:
            cover.close()
        if browser:
            browser.close()


def case_refused():
    # The window: a plain state line, and beside it what to do.
    answer("refuse", "allow")
    window = Program("--verbose", "--config", os.path.join(folder, "settings.ini"))
    try:
        expect(window.wait_for("line 0: Share refused - restart", 20), "the state line did not say it was refused")
        expect(window.wait_for("message: Share refused - restart: ", 5), "no message said what to do")
        screenshot("wayland-share-refused.png")
        note("the window, refused: " + (window.last("message: ") or ""))
    finally:
        window.stop()

    # `zelbo run`: the same words, and the run ends.
    answer("refuse")
    run = Program("run", "--autoplay", "--config", os.path.join(folder, "settings.ini"))
    try:
        status = run.process.wait(30)
    except subprocess.TimeoutExpired:
        status = run.stop()
    expect(status == 1, "a refused `zelbo run` ended with %s" % status)
    time.sleep(0.2)
    expect("line 0: Share refused - restart" in run.lines, "`zelbo run` did not say it was refused: %s" % run.lines)
    expect(any("Share" in line for line in run.errors), "no explanation on stderr: %s" % run.errors)

    # No portal for this desktop: a session bus of its own, whose portal frontend finds no
    # backend for the desktop named.
    answer("allow")
    result = subprocess.run(["dbus-run-session", "--", "env", "XDG_CURRENT_DESKTOP=none", zelbo, "run"],
                            capture_output=True, text=True, timeout=60, cwd=folder)
    expect(result.returncode == 1, "`zelbo run` without a portal ended with %d" % result.returncode)
    expect("line 0: No screen-share portal" in result.stdout, "no portal not said: " + result.stdout)
    expect("xdg-desktop-portal" in result.stderr, "no word of what to install: " + result.stderr)
    note("no portal: " + next((line for line in result.stderr.splitlines() if line.startswith("zelbo:")), ""))


{"run": case_run, "window": case_window, "refused": case_refused}[case]()
if failures:
    sys.exit("%d failures" % len(failures))
print("passed")
