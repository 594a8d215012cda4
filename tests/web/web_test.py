#!/usr/bin/env python3
"""The browser build in headless Chromium, at a phone's size with touch emulation.

    tests/web/web_test.py SITE [--game DESKTOP_GAME] [-v] [TestCase.test_name ...]

SITE is the folder scripts/web builds (build/web); it is served on loopback with the headers
threads need. With --game (the desktop executable) the plug-in's calls of a browser run are
compared with the desktop stand-in's call log of the same run. Exits 77 (skipped) when Chromium
or the build is missing, or 1 (failed) when WEB_TEST_REQUIRED is set (CI: the stage must run).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, find_chromium  # noqa: E402
from png import near, pixel, read_png, region  # noqa: E402

SKIP = 77
SITE = None
GAME = None
SERVER = None
BASE = None

# A phone in portrait, at one CSS pixel per screen pixel (SwiftShader draws every pixel).
PHONE = {"width": 360, "height": 780, "deviceScaleFactor": 1, "mobile": True}
# The menu's colours: the dark background, the orange Play button, the blue Settings button.
BACKGROUND = (18, 23, 33)
ORANGE = (250, 158, 41)
BLUE = (51, 84, 140)
# Level 1 as its player first sees it: the sky, deep blue overhead and paler towards the horizon;
# the green brick walls across the middle; the lit floor tiles below.
SKY_HIGH = (91, 143, 222)
SKY_LOW = (121, 165, 226)
WALL = (90, 106, 88)
FLOOR = (210, 217, 193)


def start_server():
    global SERVER, BASE
    here = os.path.dirname(os.path.abspath(__file__))
    serve = os.path.join(here, "..", "..", "scripts", "web-serve.py")
    SERVER = subprocess.Popen([sys.executable, serve, SITE, "--port", "0", "--quiet"], stdout=subprocess.PIPE, text=True)
    BASE = SERVER.stdout.readline().strip()
    if not BASE.startswith("http://"):
        raise RuntimeError("the server did not start")


def open_page(browser, query="", metrics=PHONE):
    page = browser.page()
    page.call("Runtime.enable")
    page.call("Page.enable")
    page.call("Log.enable")  # the browser's own messages: WebGL's errors among them
    page.call("Emulation.setDeviceMetricsOverride", **metrics)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Page.navigate", url=BASE + "index.html" + query)
    return page


def screenshot(page, name):
    path = os.path.join(tempfile.gettempdir() if not os.environ.get("WEB_TEST_OUT") else os.environ["WEB_TEST_OUT"],
                        name + ".png")
    page.screenshot(path)
    with open(path, "rb") as f:
        data = f.read()
    if not os.environ.get("WEB_TEST_OUT"):
        os.remove(path)
    return read_png(data)


def wide_rows(rows, width, height, colour, share=0.3):
    """Rows where at least `share` of the pixels are close to `colour` (a button, not a title)."""
    found = []
    for y in range(height):
        hits = [x for x in range(0, width, 2) if near(pixel(rows, x, y), colour, 30)]
        if len(hits) * 2 >= share * width:
            found.append((y, hits[0], hits[-1]))
    return found


def bar_rows(rows, width, height, colour, least=40):
    """Rows holding one unbroken run of at least `least` pixels close to `colour` (a bar's fill,
    not a title's strokes): (y, first x, last x) of the longest run of each."""
    found = []
    for y in range(height):
        best, start = None, None
        for x in range(width + 1):
            inside = x < width and near(pixel(rows, x, y), colour, 30)
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= least and (best is None or x - start > best[1] - best[0] + 1):
                    best = (start, x - 1)
                start = None
        if best:
            found.append((y, best[0], best[1]))
    return found


def button_centre(rows, width, height, colour, share=0.3):
    found = wide_rows(rows, width, height, colour, share)
    if not found:
        return None
    ys = [y for y, _, _ in found]
    return (found[0][1] + found[0][2]) / 2, (min(ys) + max(ys)) / 2


def wait_for_menu(page):
    page.wait_console(lambda t: "sceneName=menu" in t, timeout=60)
    # The update notice comes first; the menu takes taps once it has ended.
    page.wait_console(lambda t: "End Fake Update" in t, timeout=60)
    time.sleep(0.5)


def share(rows, box, test, step=3):
    """The part of the pixels in box (x0, y0, x1, y1), sampled every `step`, that pass `test`."""
    x0, y0, x1, y1 = (int(v) for v in box)
    seen = [test(pixel(rows, x, y)) for y in range(y0, y1, step) for x in range(x0, x1, step)]
    return sum(seen) / len(seen)


def mean_colour(rows, box, test, step=3):
    x0, y0, x1, y1 = (int(v) for v in box)
    seen = [c for y in range(y0, y1, step) for x in range(x0, x1, step) if test(c := pixel(rows, x, y))]
    return tuple(sum(c[i] for c in seen) / max(len(seen), 1) for i in range(3))


def webgl_errors(lines):
    return [t for t in lines if t.startswith("browser") and ("WebGL" in t or "GL_INVALID" in t)]


def plugin_calls(lines):
    return [json.loads(t[len("plugin-call "):]) for t in lines if t.startswith("plugin-call ")]


class Menu(unittest.TestCase):
    def test_the_menu_is_drawn_with_its_colours(self):
        with Browser() as browser:
            page = open_page(browser)
            wait_for_menu(page)
            width, height, rows = screenshot(page, "web-menu")
            self.assertEqual((width, height), (360, 780))
            dark, _ = region(rows, width, height, BACKGROUND, 12, 4)
            self.assertGreater(dark, 0.3 * (width // 4) * (height // 4), "the menu's dark background is missing")
            self.assertIsNotNone(button_centre(rows, width, height, ORANGE), "no orange Play button")
            self.assertIsNotNone(button_centre(rows, width, height, BLUE), "no blue Settings button")
            # The game sees the phone's screen: its size and orientation.
            self.assertTrue(any("--screen 360x780 --orientation Portrait" in t for t in page.console), page.console[:3])
            self.assertTrue(any("window: 360x780" in t for t in page.console))
            # Everything the menu loads loads: its sounds and music (decoded by stb_vorbis), fonts,
            # images, the preferences.
            self.assertEqual([t for t in page.console if t.startswith(("[error]", "[warning]"))], [])
            self.assertTrue(any("Audio: playing through" in t for t in page.console))

    def test_turning_the_phone_turns_the_game(self):
        with Browser() as browser:
            page = open_page(browser)
            wait_for_menu(page)
            start = len(page.console)
            page.call("Emulation.setDeviceMetricsOverride", **dict(PHONE, width=780, height=360,
                      screenOrientation={"type": "landscapePrimary", "angle": 90}))
            page.wait_console(lambda t: "HandleOrientationChangeEvent" in t, timeout=30, start=start)
            time.sleep(1)
            width, height, rows = screenshot(page, "web-menu-turned")
            self.assertEqual((width, height), (780, 360))
            play = button_centre(rows, width, height, ORANGE, 0.15)
            self.assertIsNotNone(play, "no Play button after the turn")
            self.assertLess(abs(play[0] - width / 2), 20, "the menu is not laid out again across the wide screen")

    def test_a_tap_on_play_starts_level1(self):
        with Browser() as browser:
            page = open_page(browser)
            wait_for_menu(page)
            width, height, rows = screenshot(page, "web-menu-before-play")
            play = button_centre(rows, width, height, ORANGE)
            self.assertIsNotNone(play)
            start = len(page.console)
            page.tap(*play)
            # The game's sound plays through Web Audio (headless Chromium does not hold it back
            # until a touch, as a phone's browser does, so only the running context is checked).
            audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
            self.assertEqual(page.evaluate(audio), "running")
            line, _ = page.wait_console(lambda t: "StartScene" in t and "sceneName=level1" in t, timeout=60, start=start)
            self.assertIn("sceneID=2", line)
            clicks = [c for c in plugin_calls(page.console[start:]) if c["method"] == "generateButtonClickEvent"]
            self.assertEqual(clicks[0]["args"], [{"type": "java.lang.String", "value": "Play"}])
            time.sleep(2)
            width, height, rows = screenshot(page, "web-level1")
            self.assertIsNone(button_centre(rows, width, height, ORANGE), "the menu is still drawn")


class Query(unittest.TestCase):
    def test_the_query_becomes_the_games_command_line(self):
        cases = [
            ("?seed=1", ["--seed", "1"]),  # a number option keeps a value of 1
            ("?count-every=1&seed=01", ["--count-every", "1", "--seed", "01"]),
            ("?autoplay=1&fixed-step=true&no-java=", ["--autoplay", "--fixed-step", "--no-java"]),
            ("?autoplay=lose", ["--autoplay=lose"]),
            ("?scene=level1&language=German", ["--scene", "level1", "--language", "German"]),
            ("?Bad=1&seed=2", ["--seed", "2"]),  # not an option name: left out
        ]
        with Browser() as browser:
            page = open_page(browser)
            deadline = time.time() + 60
            while page.evaluate("typeof fpsShell") != "object":
                self.assertLess(time.time(), deadline, "the page's shell never loaded")
                time.sleep(0.2)
            for query, expected in cases:
                with self.subTest(query=query):
                    got = page.evaluate(f"JSON.stringify(fpsShell.commandLine({json.dumps(query)} + '&screen=8x8'))")
                    self.assertEqual(json.loads(got), expected + ["--screen", "8x8", "--data", "/data"])


class Level(unittest.TestCase):
    def test_the_level_is_drawn_with_its_sky_walls_and_floor(self):
        with Browser() as browser:
            page = open_page(browser, "?scene=level1&seed=3")
            page.wait_console(lambda t: "sceneName=level1" in t, timeout=60)
            time.sleep(2)
            width, height, rows = screenshot(page, "web-level1-scene")
            console = list(page.console)
        # The 3D view between the HUD's top lines and its buttons.
        view = (0, 0.1 * height, width, 0.74 * height)
        dark = share(rows, view, lambda c: max(c) < 24)
        self.assertLess(dark, 0.1, f"{dark:.0%} of the 3D view is black")
        sky = (0, 0.1 * height, width, 0.4 * height)
        is_sky = lambda c: near(c, SKY_HIGH, 25) or near(c, SKY_LOW, 25)  # noqa: E731
        self.assertGreater(share(rows, sky, is_sky), 0.6, "no sky above the walls")
        # A gradient, not one flat colour: paler lower down.
        high = mean_colour(rows, (0, 0.1 * height, width, 0.18 * height), is_sky)
        low = mean_colour(rows, (0, 0.32 * height, width, 0.4 * height), is_sky)
        self.assertGreater(low[0] - high[0], 15, f"the sky is flat: {high} overhead, {low} lower")
        middle = (0, 0.42 * height, width, 0.58 * height)
        self.assertGreater(share(rows, middle, lambda c: near(c, WALL, 25)), 0.15, "no brick walls")
        floor = (0, 0.58 * height, 0.6 * width, 0.74 * height)  # left of the gun
        self.assertGreater(share(rows, floor, lambda c: near(c, FLOOR, 25)), 0.4, "no lit floor")
        errors = webgl_errors(console)
        self.assertFalse(errors, f"{len(errors)} WebGL errors, the first: {errors[:1]}")


class DesktopBrowser(unittest.TestCase):
    def test_the_mouse_is_a_finger(self):
        with Browser() as browser:
            page = browser.page()
            page.call("Runtime.enable")
            page.call("Page.enable")
            page.call("Emulation.setDeviceMetricsOverride", width=800, height=500, deviceScaleFactor=1, mobile=False)
            page.call("Page.navigate", url=BASE + "index.html")
            wait_for_menu(page)
            width, height, rows = screenshot(page, "web-desktop-menu")
            play = button_centre(rows, width, height, ORANGE, 0.22)
            self.assertIsNotNone(play)
            self.assertLess(abs(play[0] - 400) + abs(play[1] - 157), 10, play)
            start = len(page.console)
            for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
                page.call("Input.dispatchMouseEvent", type=kind, x=play[0], y=play[1], button="left", clickCount=1)
                time.sleep(0.1)
            page.wait_console(lambda t: "sceneName=level1" in t, timeout=60, start=start)


class Autoplay(unittest.TestCase):
    def test_autoplay_wins_every_level_and_logs_game_over(self):
        small = dict(PHONE, width=240, height=520)  # fewer pixels: the run takes minutes in software
        with Browser() as browser:
            page = open_page(browser, "?autoplay=1&fixed-step=1&seed=3", small)
            page.wait_console(lambda t: "GameOver" in t, timeout=900)
            page.wait_console(lambda t: "game: exit status" in t, timeout=120)
            self.assertIn("game: exit status 0", page.console)
            wins = [c["args"][0]["value"] for c in plugin_calls(page.console) if c["method"] == "generateWinLevelEvent"]
            self.assertEqual(wins, ["level1", "level2", "level3"])
            self.assertTrue(any(c["method"] == "generateGameOverEvent" for c in plugin_calls(page.console)))


class Settings(unittest.TestCase):
    def sound_fill_end(self, page):
        """Opens the settings panel; the right end of the sound bar's orange fill (screen x)."""
        width, height, rows = screenshot(page, "web-menu-for-settings")
        settings = button_centre(rows, width, height, BLUE)
        self.assertIsNotNone(settings)
        start = len(page.console)  # counted before the tap: its line may come before tap() returns
        page.tap(*settings)
        page.wait_console(lambda t: "nameButton=Settings" in t, timeout=30, start=start)
        time.sleep(1)
        width, height, rows = screenshot(page, "web-settings")
        bars = bar_rows(rows, width, height, ORANGE)
        self.assertTrue(bars, "no volume bars in the settings panel")
        return bars[0][0], bars[0][1], bars[0][2]

    def test_a_changed_setting_survives_a_reload(self):
        with Browser() as browser:
            page = open_page(browser)
            wait_for_menu(page)
            y, left, end = self.sound_fill_end(page)
            full = left + 2 * (end - left)  # the fill starts at half
            target = left + 0.9 * (full - left)
            page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": end - 2, "y": y + 3}])
            for step in range(1, 6):
                page.call("Input.dispatchTouchEvent", type="touchMove",
                          touchPoints=[{"x": end - 2 + (target - end + 2) * step / 5, "y": y + 3}])
                time.sleep(0.05)
            page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            time.sleep(1.5)  # the flush's copy to IndexedDB
            _, _, rows = screenshot(page, "web-settings-changed")
            moved = bar_rows(rows, 360, 780, ORANGE)[0][2]
            self.assertGreater(moved, end + 20, "the drag did not move the sound bar")

            start = len(page.console)
            page.call("Page.reload")
            # The update notice was seen before the reload: it does not come again.
            page.wait_console(lambda t: "sceneName=menu" in t, timeout=60, start=start)
            time.sleep(2)
            _, _, after = self.sound_fill_end(page)
            self.assertLessEqual(abs(after - moved), 4, f"the sound bar was at {moved}, after the reload at {after}")


class Plugin(unittest.TestCase):
    FRAMES = 150

    def test_the_plugin_calls_are_logged_as_on_the_desktop(self):
        query = f"?fixed-step=1&seed=3&frames={self.FRAMES}&interstitial-delay=1000"
        with Browser() as browser:
            page = open_page(browser, query)
            page.wait_console(lambda t: "game: exit status" in t, timeout=120)
            web = plugin_calls(page.console)
        self.assertTrue(web, "no plugin-call lines in the console")
        for call in web:
            self.assertEqual(set(call) - {"result", "thrown"}, {"class", "method", "args", "time"}, call)
        names = [(c["class"], c["method"]) for c in web]
        self.assertIn(("com.vo.analytics.LifecycleListener", "onApplicationStart"), names)
        self.assertIn(("com.vo.events.Event", "setInterstitialListener"), names)
        if not GAME:
            return
        with tempfile.TemporaryDirectory() as data:
            subprocess.run([GAME, "--headless", "--quiet", "--seed", "3", "--frames", str(self.FRAMES), "--data", data,
                            "--interstitial-delay", "1000", "--screen", "360x780", "--orientation", "Portrait"],
                           check=True, timeout=120, stdout=subprocess.DEVNULL)
            with open(os.path.join(data, "plugin-calls.jsonl")) as f:
                desktop = [json.loads(line) for line in f if line.strip()]

        def strip(calls):
            return [{k: v for k, v in c.items() if k != "time"} for c in calls]
        self.assertEqual(strip(web), strip(desktop))


def main():
    global SITE, GAME
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--game")
    options, rest = parser.parse_known_args()
    SITE, GAME = os.path.abspath(options.site), options.game
    missing = None
    if not find_chromium():
        missing = "no chromium"
    elif not os.path.isfile(os.path.join(SITE, "game.wasm")):
        missing = f"no browser build in {SITE} (scripts/web)"
    if missing and os.environ.get("WEB_TEST_REQUIRED"):
        print(f"failed: {missing}, and WEB_TEST_REQUIRED is set")
        return 1
    if missing:
        print("skipped: " + missing)
        return SKIP
    start_server()
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        SERVER.terminate()
        SERVER.wait()


if __name__ == "__main__":
    sys.exit(main())
