"""Shows the reference game in headless Chromium and runs `zelbo inspect` on screenshots
of it: the assistant must read exactly the state, bet, win and text the page says it
shows, and the page's truth must count what an observer of those screenshots counts.

  check_reference_game.py screenshots|play --chromium PATH --zelbo PATH --root REPO

`screenshots` takes still pictures of set-up moments with Chromium's own --screenshot;
`play` drives one page over the DevTools pipe: it clicks where the assistant would
click and follows spins through every phase."""
import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import pathlib
import re
import select
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from PIL import Image

TITLE = re.compile(r"^Reference Game clicks=\d+ stray=\d+ spins=(-?\d+) tokens=(-?\d+) best=(\d+) state=([X.0-9]{7})$")
WINDOW = (1280, 800)


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def chromium_flags(profile):
    return ["--no-sandbox", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--force-device-scale-factor=1", "--force-color-profile=srgb", "--hide-scrollbars",
            f"--user-data-dir={profile}", f"--window-size={WINDOW[0]},{WINDOW[1]}"]


def serve(root):
    """A loopback HTTP server for the repository, on a free port, for this process only."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=str(root)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def game_url(server, params):
    host, port = server.server_address
    return f"http://{host}:{port}/tools/reference-game/index.html?{urllib.parse.urlencode(params)}"


def inspect(zelbo, picture):
    run = subprocess.run([zelbo, "inspect", str(picture)], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        fail(f"zelbo inspect {picture}: status {run.returncode}: {run.stderr}")
    return json.loads(run.stdout)


def parse_title(title):
    match = TITLE.match(title)
    if not match:
        return None
    return {"spins": int(match[1]), "tokens": int(match[2]), "best": int(match[3]), "state": match[4]}


def expected_state(demo, bet):
    """The state the game's rules put on screen for a set-up moment."""
    if demo == "start":
        return "...0X.."
    buttons = "XXX" if demo in ("waiting", "button5") else "..."
    return f"{buttons}{bet}.{'X' if demo == 'button5' else '.'}X"


# ---- screenshots ---------------------------------------------------------------------

# Set-up moments, at origins in different quarters of the window; together the win and
# text values use every digit.
SHOTS = [
    ("start", {"demo": "start", "x": 700, "y": 250}),
    ("waiting-bet-5", {"demo": "waiting", "bet": 5, "x": 700, "y": 250}),
    ("spinning", {"demo": "spinning", "bet": 3, "x": 450, "y": 150}),
    ("banner", {"demo": "banner", "bet": 2, "x": 900, "y": 480}),
    ("amount-with-bonus", {"demo": "amount", "bet": 4, "win": 129, "bonus": 1500, "x": 700, "y": 250}),
    ("amount-large", {"demo": "amount", "bet": 1, "win": 3476, "bonus": 8203, "x": 820, "y": 300}),
    ("amount-without-bonus", {"demo": "amount", "bet": 5, "win": 20, "x": 600, "y": 420}),
    ("button5", {"demo": "button5", "bet": 1, "x": 760, "y": 200}),
]


def headless(chromium, args, url):
    with tempfile.TemporaryDirectory() as profile:
        # The virtual time budget lets the page load its bitmaps before the shot.
        run = subprocess.run([chromium, *chromium_flags(profile), "--virtual-time-budget=5000", *args, url],
                             capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        fail(f"chromium {args}: status {run.returncode}: {run.stderr[-2000:]}")
    return run.stdout


def check_screenshots(options, scratch):
    server = serve(options.root)
    cases = [(name, game_url(server, params), [], params) for name, params in SHOTS]
    # The same page straight from the file system, as a user may open it by hand.
    file_params = {"demo": "waiting", "bet": 3, "x": 640, "y": 300}
    file_url = (pathlib.Path(options.root) / "tools/reference-game/index.html").as_uri()
    cases.append(("from-file", f"{file_url}?{urllib.parse.urlencode(file_params)}",
                  ["--allow-file-access-from-files"], file_params))
    failed = 0
    for name, url, args, params in cases:
        problems = check_shot(options, scratch / f"{name}.png", url, args, params)
        for problem in problems:
            print(f"FAIL: {name}: {problem}")
        failed += bool(problems)
    server.shutdown()
    print(f"{len(cases) - failed} passed, {failed} failed")
    return failed == 0


def check_shot(options, picture, url, args, params):
    headless(options.chromium, [*args, f"--screenshot={picture}"], url)
    if not picture.exists():
        return ["no screenshot"]
    dom = headless(options.chromium, [*args, "--dump-dom"], url)
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    truth = parse_title(title[1] if title else "")
    if truth is None:
        return [f"the title does not carry the truth: {title[1] if title else dom[:200]!r}"]
    demo = params["demo"]
    bet = params.get("bet", 0) if demo != "start" else 0
    amount_shown = demo == "amount"
    expected = {
        "located": True,
        "origin": [params["x"], params["y"]],
        "state": expected_state(demo, bet),
        "bet": bet,
        "win": params["win"] if amount_shown else 0,
        "text": params["bonus"] if amount_shown and params.get("bonus") else None,
    }
    got = inspect(options.zelbo, picture)
    problems = [f"inspect {key} is {got.get(key)!r}, expected {value!r}"
                for key, value in expected.items() if got.get(key) != value]
    if truth["state"] != got.get("state"):
        problems.append(f"the page says state {truth['state']}, the assistant read {got.get('state')}")
    if (truth["spins"], truth["tokens"], truth["best"]) != (0, 0, 0):
        problems.append(f"a still picture counted play: {title[1]}")
    return problems


# ---- play over the DevTools pipe -----------------------------------------------------

class DevTools:
    """Chromium driven over --remote-debugging-pipe: JSON messages ended by NUL, read by
    the browser from fd 3 and written to fd 4. Started before any thread of this process,
    since the child sets its descriptors up between fork and exec."""

    def __init__(self, chromium, profile):
        to_browser, self.writer = os.pipe()
        self.reader, from_browser = os.pipe()

        def descriptors():
            # Above 3 and 4 first, so neither end overwrites the other.
            high_in = fcntl.fcntl(to_browser, fcntl.F_DUPFD, 10)
            high_out = fcntl.fcntl(from_browser, fcntl.F_DUPFD, 10)
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        self.process = subprocess.Popen(
            [chromium, *chromium_flags(profile), "--remote-debugging-pipe", "about:blank"],
            pass_fds=(3, 4), preexec_fn=descriptors, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.buffer = b""
        self.last_id = 0
        self.session = None

    def open(self, url):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.navigate", page=True, url=url)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            if not select.select([self.reader], [], [], max(0.0, deadline - time.monotonic()))[0]:
                fail("Chromium did not answer over the DevTools pipe")
            chunk = os.read(self.reader, 1 << 20)
            if not chunk:
                fail("Chromium closed the DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, page=False, **params):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params}
        if page:
            message["sessionId"] = self.session
        os.write(self.writer, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + 30
        while True:
            answer = self._message(deadline)
            if answer.get("id") == self.last_id:
                if "error" in answer:
                    fail(f"{method}: {answer['error']}")
                return answer.get("result", {})

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", page=True, expression=expression, returnByValue=True)["result"].get("value")

    def close(self):
        try:
            os.write(self.writer, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
            self.process.wait(30)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait(30)


def game_data(root):
    """The banner's place from the page's generated geometry."""
    text = (pathlib.Path(root) / "tools/reference-game/game-data.js").read_text()
    area = [int(v) for v in re.search(r"^\s+banner: \[([^\]]*)\]", text, re.M)[1].split(",")]
    inset = [int(v) for v in re.search(r"bannerInset: \[([^\]]*)\]", text)[1].split(",")]
    return area[0] + inset[0], area[1] + inset[1]


class Player:
    """Plays the page like the assistant: it sees only screenshots, reads them with
    `zelbo inspect`, clicks at the click points inspect reports, and holds the page's
    truth against what it saw."""

    def __init__(self, tools, options, scratch, origin):
        self.tools, self.zelbo, self.scratch = tools, options.zelbo, scratch
        self.shots = 0
        self.clicks_sent = []
        offset = game_data(options.root)
        self.banner_at = (origin[0] + offset[0], origin[1] + offset[1])
        self.banner = Image.open(pathlib.Path(options.root) / "res/bitmaps/205.bmp").convert("RGB")

    def truth(self):
        data = json.loads(self.tools.evaluate("JSON.stringify({title: document.title, truth: window.zelboTruth})"))
        truth = data.get("truth")
        if not truth or not truth["state"]:
            return None
        if parse_title(data["title"]) != {k: truth[k] for k in ("spins", "tokens", "best", "state")}:
            fail(f"the title {data['title']!r} differs from window.zelboTruth {truth}")
        return truth

    def look(self):
        """A screenshot read by inspect, whether it shows the banner, and the truth of the
        moment; None when the page changed while the picture was taken."""
        before = self.truth()
        shot = self.tools.call("Page.captureScreenshot", page=True, format="png")
        after = self.truth()
        if before["state"] != after["state"]:
            return None
        self.shots += 1
        picture = self.scratch / f"play-{self.shots}.png"
        picture.write_bytes(base64.b64decode(shot["data"]))
        seen = inspect(self.zelbo, picture)
        if not seen["located"] or seen["state"] != after["state"]:
            fail(f"{picture.name}: the page says state {after['state']}, the assistant read "
                 f"{seen['state']} (located {seen['located']})")
        with Image.open(picture) as image:
            x, y = self.banner_at
            crop = image.convert("RGB").crop((x, y, x + self.banner.width, y + self.banner.height))
            banner = crop.tobytes() == self.banner.tobytes()
        return seen, banner, after

    def settled_look(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            result = self.look()
            if result:
                return result
        fail("the page never held still for a screenshot")

    def click(self, point):
        x, y = point
        self.tools.call("Input.dispatchMouseEvent", page=True, type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", page=True, type=kind, x=x, y=y, button="left", clickCount=1)
        self.clicks_sent.append([x, y])

    def cursor_at(self, point):
        self.tools.call("Input.dispatchMouseEvent", page=True, type="mouseMoved", x=point[0], y=point[1])
        return self.tools.evaluate("getComputedStyle(document.getElementById('game')).cursor")

    def wait_for(self, what, predicate, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            truth = self.truth()
            if truth and predicate(truth):
                return truth
            time.sleep(0.02)
        fail(f"timed out waiting for {what}; truth {self.truth()}")

    def last_target(self):
        return self.truth()["clicks"][-1]["target"]


def check_play(options, scratch):
    # Seed 8 brings, within its first spins, a spin without a win, wins with and without
    # a text bonus, and Button5; the play below fails unless it saw each of them.
    origin = (760, 260)
    params = {"seed": 8, "spinms": "800-1000", "x": origin[0], "y": origin[1]}
    with tempfile.TemporaryDirectory() as profile:
        tools = DevTools(options.chromium, profile)
        server = serve(options.root)
        try:
            tools.open(game_url(server, params))
            player = Player(tools, options, scratch, origin)
            player.wait_for("the page to load", lambda t: True)
            play(player, origin)
        finally:
            tools.close()
            server.shutdown()
    print(f"play: {player.shots} screenshots read as the page says")
    print("1 passed, 0 failed")
    return True


def play(player, origin):
    seen, _, truth = player.settled_look()
    if truth["state"] != "...0X.." or seen["origin"] != list(origin):
        fail(f"start screen: state {truth['state']}, origin {seen['origin']}")
    play_point = seen["click_points"][4]
    if player.cursor_at(play_point) != "pointer" or player.cursor_at((5, 5)) != "default":
        fail("the pointer is not a hand over Play and an arrow elsewhere")
    player.click((5, 5))
    if player.last_target() != "none" or player.truth()["state"] != "...0X..":
        fail("a click on the empty page changed the game")
    player.click(play_point)
    player.wait_for("the game after Play", lambda t: t["state"] == "XXX1..X")

    seen, _, _ = player.settled_look()
    spin, bet_one, bet_max, anchor = (seen["click_points"][i] for i in (0, 1, 2, 6))
    # BetOne steps up and wraps from 5 to 1.
    for level in (2, 3, 4, 5, 1):
        player.click(bet_one)
        player.wait_for(f"bet level {level}", lambda t, level=level: t["state"][3] == str(level))
        if player.last_target() != "betOne":
            fail("a BetOne click was not taken as BetOne")
    player.click(anchor)
    if player.last_target() != "anchor" or player.truth()["state"] != "XXX1..X":
        fail("the anchor button did something")

    wanted = {"nothing", "win", "bonus", "button5"}
    kinds, bet, best = set(), 1, 0
    for number in range(1, 9):
        before = player.truth()
        player.click(spin)
        player.wait_for("the spin to start", lambda t: t["state"][:3] == "...")
        if player.last_target() != "spin":
            fail("a Spin click was not taken as Spin")
        player.click(spin)
        if player.last_target() != "none":
            fail("Spin answered while the reels turned")
        amount, bonus, banner_seen = 0, 0, False
        deadline = time.monotonic() + 20
        while True:
            if time.monotonic() > deadline:
                fail(f"spin {number} never ended")
            result = player.look()
            if result is None:
                continue
            seen, banner, truth = result
            if truth["state"][:3] == "XXX":
                break
            if seen["state"][3] != str(bet):
                fail(f"spin {number}: bet {seen['state'][3]} shown, {bet} placed")
            banner_seen = banner_seen or banner
            if banner and seen["win"]:
                fail(f"spin {number}: a win amount was read while the banner was up")
            if seen["win"]:
                if not banner_seen:
                    fail(f"spin {number}: a win amount came before the banner")
                amount = seen["win"]
            if seen["text"] is not None:
                if not seen["win"]:
                    fail(f"spin {number}: a text bonus without its win amount")
                bonus = seen["text"]
        after = player.wait_for("the spin to be counted", lambda t: t["spins"] == before["spins"] + 1, 1)
        win = amount + bonus
        best = max(best, win)
        if after["tokens"] - before["tokens"] != win - bet or after["best"] != best:
            fail(f"spin {number}: a win of {win} was seen at bet {bet}, but tokens went "
                 f"{before['tokens']} -> {after['tokens']} and best is {after['best']}")
        kinds.add("bonus" if bonus else "win" if amount else "nothing")
        if after["state"][5] == "X":
            kinds.add("button5")
            seen, _, _ = player.settled_look()
            player.click(seen["click_points"][5])
            player.wait_for("Button5 to go", lambda t: t["state"][5] == ".")
            if player.last_target() != "button5":
                fail("a Button5 click was not taken as Button5")
        if number == 1:
            player.click(bet_max)
            player.wait_for("BetMax", lambda t: t["state"][3] == "5")
            bet = 5
        if kinds >= wanted:
            break
    if not kinds >= wanted:
        fail(f"eight spins showed only {sorted(kinds)}")
    clicks = player.truth()["clicks"]
    if [[c["x"], c["y"]] for c in clicks] != player.clicks_sent:
        fail(f"the page's click list {clicks} differs from the clicks sent {player.clicks_sent}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["screenshots", "play"])
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--zelbo", required=True)
    parser.add_argument("--root", required=True)
    options = parser.parse_args()
    if not os.access(options.chromium, os.X_OK):
        fail(f"{options.chromium} is missing: run scripts/setup")
    with tempfile.TemporaryDirectory() as scratch:
        check = check_screenshots if options.mode == "screenshots" else check_play
        ok = check(options, pathlib.Path(scratch))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
