#!/usr/bin/env python3
"""The browser build's download, its time to the menu and its level frame in headless Chromium,
and screenshots of the menu and level 1 on a phone's screen in both orientations.

    bench/web/web_measure.py [SITE] [--shots DIR] [--rounds N]

SITE defaults to build/web (scripts/web). Times are medians of N rounds, each in a fresh browser
profile (nothing cached): from the page's start (performance.timeOrigin) to the console line of
the menu scene's start and to the game's count line after its first frame there (--count-every 1);
the level frame is level 1 with the fixed step, frames as fast as the browser runs them, at
1080x2340 (three screen pixels to the CSS pixel), from the game's count lines 60 frames apart.
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
from cdp import Browser  # noqa: E402

PORTRAIT = {"width": 360, "height": 780, "deviceScaleFactor": 3, "mobile": True}
LANDSCAPE = {"width": 780, "height": 360, "deviceScaleFactor": 3, "mobile": True,
             "screenOrientation": {"type": "landscapePrimary", "angle": 90}}


def serve(site):
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "..", "scripts", "web-serve.py"), site,
                               "--port", "0", "--quiet"], stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def open_page(browser, url, metrics):
    page = browser.page()
    page.call("Runtime.enable")
    page.call("Page.enable")
    page.call("Emulation.setDeviceMetricsOverride", **metrics)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Page.navigate", url=url)
    return page


def sizes(site):
    rows, raw, packed = [], 0, 0
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        z = len(gzip.compress(data, 9))
        rows.append((name, len(data), z))
        raw, packed = raw + len(data), packed + z
    return rows, raw, packed


def menu_time(base, metrics):
    """From the page's start to the menu scene's start, and to the end of its first frame (the
    first count line after it: counts are logged after the frame is presented)."""
    with Browser() as browser:
        page = open_page(browser, base + "index.html?count-every=1", metrics)
        _, scene = page.wait_console(lambda t: "sceneName=menu" in t, timeout=60)
        _, frame = page.wait_console(lambda t: t.startswith("counts:"), timeout=60, start=scene)
        origin = page.evaluate("performance.timeOrigin")
        return page.console_times[scene] - origin, page.console_times[frame] - origin


def level_frame(base, metrics):
    with Browser() as browser:
        page = open_page(browser, base + "index.html?scene=level1&fixed-step=1&count-every=60&seed=3", metrics)
        page.wait_console(lambda t: "sceneName=level1" in t, timeout=60)
        times = []
        start = 0
        for _ in range(6):
            _, start = page.wait_console(lambda t: "counts:" in t, timeout=120, start=start)
            times.append(page.console_times[start])
            start += 1
        gaps = [(b - a) / 60 for a, b in zip(times[1:], times[2:])]  # the first gap holds the level's load
        return statistics.median(gaps)


def shots(base, folder):
    os.makedirs(folder, exist_ok=True)
    for name, metrics in (("portrait", PORTRAIT), ("landscape", LANDSCAPE)):
        with Browser() as browser:
            page = open_page(browser, base + "index.html", metrics)
            page.wait_console(lambda t: "End Fake Update" in t, timeout=60)
            time.sleep(1)
            page.screenshot(os.path.join(folder, f"menu-{name}.png"), timeout=300)
        with Browser() as browser:
            page = open_page(browser, base + "index.html?scene=level1&seed=3", metrics)
            page.wait_console(lambda t: "sceneName=level1" in t, timeout=60)
            time.sleep(3)
            # Three screen pixels to the CSS pixel in software: half a minute on a busy machine.
            page.screenshot(os.path.join(folder, f"level1-{name}.png"), timeout=300)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site", nargs="?", default=os.path.join(here, "..", "..", "build", "web"))
    parser.add_argument("--shots")
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    rows, raw, packed = sizes(options.site)
    for name, size, z in rows:
        print(f"  {name:16} {size / 1e6:7.2f} MB  gzip -9 {z / 1e6:6.2f} MB")
    print(f"download: {raw / 1e6:.2f} MB, {packed / 1e6:.2f} MB compressed (gzip -9)")
    server, base = serve(options.site)
    try:
        for label, metrics in (("phone portrait 1080x2340", PORTRAIT),):
            menus = [menu_time(base, metrics) for _ in range(options.rounds)]
            for what, times in (("scene", [m[0] for m in menus]), ("first frame", [m[1] for m in menus])):
                print(f"page start to the menu's {what}, {label}: median {statistics.median(times):.0f} ms "
                      f"({min(times):.0f}-{max(times):.0f}, {options.rounds} rounds, no cache)")
            frames = [level_frame(base, metrics) for _ in range(options.rounds)]
            print(f"level1 frame, {label}, SwiftShader: median {statistics.median(frames):.1f} ms "
                  f"({min(frames):.1f}-{max(frames):.1f})")
        if options.shots:
            shots(base, options.shots)
            print("screenshots in " + options.shots)
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
