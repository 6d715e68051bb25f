#!/usr/bin/python3
"""Opens the web smoke page in Debian's Chromium, headless, and checks what it drew.

    browser_check.py BUILD_DIR SCREENSHOT.png

BUILD_DIR holds index.html and smoke.js (scripts/web-deps-check.sh builds them). The folder is
served over HTTP on loopback (a page opened from a file cannot load its script's parts), Chromium
is driven through the DevTools protocol: the page's console lines are printed as they come, and
once the program's verdict is in, a screenshot of the canvas is saved and its pixels checked: the
rectangle, the background, the decoded PNG's and JPEG's colours and the inked word. Exits 0 when
the page said every check passed and the screenshot shows them, 1 otherwise.
"""

import base64
import functools
import http.server
import io
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # python3-websocket
from PIL import Image

TIMEOUT_S = 60

# What the page draws (tools/web/smoke/smoke.cpp), as (x, y, colour, tolerance).
EXPECTED_PIXELS = [
    (60, 40, (46, 125, 50), 0, "the rectangle"),
    (4, 4, (250, 247, 240), 0, "the background"),
    (144, 20, (230, 57, 70), 0, "the PNG's first pixel"),
    (160, 20, (42, 157, 143), 0, "the PNG's second pixel"),
    (144, 36, (38, 70, 83), 0, "the PNG's third pixel"),
    (200, 28, (233, 196, 106), 4, "the JPEG"),
]
WORD_AREA = (16, 100, 216, 136)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class DevTools:
    """One page's DevTools connection: commands answered in order, events kept for the caller."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=TIMEOUT_S)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def next_event(self):
        if self.events:
            return self.events.pop(0)
        return json.loads(self.socket.recv())


def start_chromium(profile):
    process = subprocess.Popen(
        ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--remote-debugging-port=0", f"--user-data-dir={profile}", "--window-size=400,300",
         "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if lines:
                return process, int(lines[0])
        time.sleep(0.1)
    process.kill()
    raise RuntimeError("Chromium wrote no DevToolsActivePort")


def page_socket(port):
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            for target in json.load(reply):
                if target.get("type") == "page":
                    return target["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise RuntimeError("Chromium shows no page")


def run_page(devtools, url):
    """The page's console lines until its verdict, and whether the verdict was a pass."""
    devtools.call("Runtime.enable")
    devtools.call("Page.enable")
    devtools.call("Page.navigate", url=url)
    deadline = time.monotonic() + TIMEOUT_S
    lines = []
    while time.monotonic() < deadline:
        event = devtools.next_event()
        if event.get("method") == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            print(f"browser: exception: {details.get('exception', {}).get('description', details)}")
            return lines, False
        if event.get("method") != "Runtime.consoleAPICalled":
            continue
        text = " ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"])
        print(f"browser: {text}")
        lines.append(text)
        if text.startswith("smoke: all ") and text.endswith(" checks passed"):
            return lines, True
        if text.endswith(" checks failed"):
            return lines, False
    print("browser: no verdict from the page")
    return lines, False


def check_screenshot(png_bytes, path):
    with open(path, "wb") as f:
        f.write(png_bytes)
    picture = Image.open(io.BytesIO(png_bytes)).convert("RGB")
    ok = True
    for x, y, colour, tolerance, what in EXPECTED_PIXELS:
        seen = picture.getpixel((x, y))
        good = all(abs(a - b) <= tolerance for a, b in zip(seen, colour))
        ok = ok and good
        print(f"browser: {what} at {x},{y}: {seen}{'' if good else f', expected {colour}'}")
    x0, y0, x1, y1 = WORD_AREA
    inked = sum(1 for x in range(x0, x1) for y in range(y0, y1) if sum(picture.getpixel((x, y))) < 150)
    print(f"browser: the word: {inked} dark pixels")
    return ok and inked > 100


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    folder, shot = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory(prefix="respirello-chromium-") as profile:
        process, port = start_chromium(profile)
        try:
            devtools = DevTools(page_socket(port))
            devtools.call("Emulation.setDeviceMetricsOverride", width=400, height=300,
                          deviceScaleFactor=1, mobile=False)
            _, passed = run_page(devtools, f"http://127.0.0.1:{server.server_port}/index.html")
            shot_ok = False
            if passed:
                result = devtools.call("Page.captureScreenshot", format="png",
                                       clip={"x": 0, "y": 0, "width": 320, "height": 240, "scale": 1})
                shot_ok = check_screenshot(base64.b64decode(result["data"]), shot)
            try:
                devtools.call("Browser.close")
            except Exception:
                pass
        finally:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            server.shutdown()
    version = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout.strip()
    if passed and shot_ok:
        print(f"browser: {version} drew every library's part (screenshot: {shot})")
        return 0
    print(f"browser: {version}: the smoke page failed", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
