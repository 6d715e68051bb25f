"""The app's page in the browser, as a finger and an eye reach it.

Objects are found in window.respirello.dump() (the display tree as the driver's dump writes it, in
content units) by the driver's selectors (an id, text="…", image=PATH); a touch comes down at the
centre of the visible part of the frontmost match, turned into a CSS point of the page by
window.respirello.point(), and is given by Input.dispatchTouchEvent as a phone's finger.
"""

import base64
import json
import time

from devtools import Failure

# Phones and a tablet as the browser emulates them: the viewport in CSS pixels, the pixel ratio
# and the browser's user agent.
PROFILES = {
    "iphone5": dict(width=320, height=568, scale=2, mobile=True,
                    agent="Mozilla/5.0 (iPhone; CPU iPhone OS 10_3_1 like Mac OS X) "
                          "AppleWebKit/603.1.30 (KHTML, like Gecko) Version/10.0 "
                          "Mobile/14E304 Safari/602.1"),
    "galaxy-s3": dict(width=360, height=640, scale=2, mobile=True,
                      agent="Mozilla/5.0 (Linux; Android 4.3; GT-I9300 Build/JSS15J) "
                            "AppleWebKit/537.36 (KHTML, like Gecko) Chrome/108.0.0.0 "
                            "Mobile Safari/537.36"),
    "ipad": dict(width=768, height=1024, scale=1, mobile=True,
                 agent="Mozilla/5.0 (iPad; CPU OS 11_0 like Mac OS X) AppleWebKit/604.1.34 "
                       "(KHTML, like Gecko) Version/11.0 Mobile/15A5341f Safari/604.1"),
}

READY = "window.respirello !== undefined && window.respirello.dump() !== null"
STORAGE_IDLE = ("(function(s){return !s || (!s.wanted && !s.running && !s.scheduled);})"
                "(window.Module && Module.respirelloStorage)")


def walk(node, out):
    out.append(node)
    for child in node.get("children", []):
        walk(child, out)
    return out


def word(text):
    """A selector's value, quoted as a script quotes it ("…") or bare."""
    return json.loads(text) if text.startswith('"') else text


def matches(node, selector):
    if selector.startswith("text="):
        return "text" in node["type"] and node.get("text") == word(selector[5:])
    if selector.startswith("image="):
        return node.get("image") == word(selector[6:])
    return node.get("id") == selector


class AppPage:
    def __init__(self, browser, url, profile, timeout=20.0):
        self.b = browser
        self.url = url
        self.profile = profile
        self.timeout = timeout
        p = PROFILES[profile]
        b = browser
        b.call("Page.enable")
        b.call("Runtime.enable")
        b.call("Emulation.setDeviceMetricsOverride", width=p["width"], height=p["height"],
               deviceScaleFactor=p["scale"], mobile=p["mobile"])
        b.call("Emulation.setUserAgentOverride", userAgent=p["agent"])
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    # --- the page

    def wait_for(self, expression, what, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            value = self.b.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"{what} within {timeout or self.timeout:g} s, found {value!r}")
            self.b.pump(0.05)

    def open(self, fresh=True, query=""):
        """Opens the page; fresh: with the origin's storage, caches and service workers gone."""
        origin = self.origin()
        if fresh:
            self.b.call("Page.navigate", url="about:blank")
            self.b.call("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
        self.b.call("Page.navigate", url=self.url + query, timeout=self.timeout)
        self.wait_ready()

    def wait_ready(self):
        self.wait_for(READY, "the app started in the page (window.respirello.dump())")
        self.settle()
        # The app's screen is the emulated device's: its CSS size at its pixel ratio.
        p = PROFILES[self.profile]
        m = self.b.evaluate("window.respirello.metrics()")
        want = (p["width"] * p["scale"], p["height"] * p["scale"])
        if (m["pixel_width"], m["pixel_height"]) != want:
            raise Failure(f"the app's display as the viewport, {want[0]}×{want[1]} pixels, "
                          f"found {m['pixel_width']}×{m['pixel_height']}")

    def reload(self):
        """Reloads the page once what the app stored has reached IndexedDB."""
        self.wait_for(STORAGE_IDLE, "the data folder synced to IndexedDB")
        self.b.call("Page.reload", timeout=self.timeout)
        # The old page's objects may answer once more before it goes.
        self.b.pump(0.3)
        self.wait_ready()

    def screenshot(self, path):
        shot = self.b.call("Page.captureScreenshot", format="png", timeout=self.timeout)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def console_since(self, mark):
        return [text for _, text in self.b.console[mark:]]

    def console_mark(self):
        return len(self.b.console)

    def wait_console(self, text, mark, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            if any(text in line for line in self.console_since(mark)):
                return
            if time.monotonic() > deadline:
                tail = self.console_since(mark)[-8:]
                raise Failure(f"a console line with {text!r}, found {tail}")
            self.b.pump(0.05)

    def origin(self):
        return "/".join(self.url.split("/", 3)[:3])

    def viewport(self):
        p = PROFILES[self.profile]
        return p["width"], p["height"]

    # --- what the app shows

    @staticmethod
    def walk(tree):
        return walk(tree, [])

    def dump(self):
        return self.b.evaluate("window.respirello.dump()")

    def state(self, name):
        return self.b.evaluate(f"window.respirello.state({json.dumps(name)})")

    def notifications(self):
        return self.b.evaluate("window.respirello.notifications()")

    def visible(self, selector, tree=None):
        nodes = walk(tree or self.dump(), [])
        return [n for n in nodes if n.get("visible") and matches(n, selector)]

    def texts(self, tree=None):
        return [n["text"] for n in walk(tree or self.dump(), []) if n.get("visible") and
                n.get("text") is not None]

    def settle(self, timeout=None):
        """Waits until two looks at the display tree 150 ms apart agree (transitions over)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        last = self.dump()
        while True:
            self.b.pump(0.15)
            now = self.dump()
            if now == last:
                return now
            if time.monotonic() > deadline:
                raise Failure("the display at rest, found it still changing")
            last = now

    def wait_visible(self, selector, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            found = self.visible(selector)
            if found:
                return found[-1]
            if time.monotonic() > deadline:
                raise Failure(f"{selector} visible, found it not shown; texts shown: "
                              f"{self.texts()[:20]}")
            self.b.pump(0.1)

    def expect_hidden(self, selector):
        if self.visible(selector):
            raise Failure(f"{selector} hidden, found it shown")

    def expect_state(self, name, want):
        have = self.state(name)
        if have != want:
            raise Failure(f"state {name} = {want!r}, found {have!r}")

    # --- a finger

    def centre(self, selector):
        """The CSS point at the centre of the visible part of the frontmost match, once it shows
        and the display is at rest (a touch during a transition would be dropped)."""
        self.wait_visible(selector)
        tree = self.settle()
        found = self.visible(selector, tree)
        if not found:
            raise Failure(f"{selector} visible to touch, found it not shown; texts shown: "
                          f"{self.texts(tree)[:20]}")
        n = found[-1]
        area = n.get("hit") or n
        metrics = self.b.evaluate("window.respirello.metrics()")
        left = max(area["x"], 0.0)
        top = max(area["y"], 0.0)
        right = min(area["x"] + area["width"], metrics["content_width"])
        bottom = min(area["y"] + area["height"], metrics["content_height"])
        return self.point((left + right) / 2, (top + bottom) / 2)

    def point(self, x, y):
        p = self.b.evaluate(f"window.respirello.point({x}, {y})")
        if p is None:
            raise Failure("the canvas's metrics, found none")
        return p["x"], p["y"]

    def wheel(self):
        """The shown picker wheel: its selection ("07 11"), the CSS point on its first column's
        selected value and a row's height in CSS pixels."""
        tree = self.dump()
        pickers = [n for n in walk(tree, []) if n.get("visible") and n["type"] == "picker"]
        if not pickers:
            raise Failure("a picker wheel shown, found none")
        picker = pickers[-1]
        first = picker["text"].split(" ")[0]
        texts = [n for n in walk(picker, []) if n["type"] == "text"]
        centre_y = picker["y"] + picker["height"] / 2
        on_line = min((n for n in texts if n["text"] == first),
                      key=lambda n: abs(n["y"] + n["height"] / 2 - centre_y), default=None)
        if on_line is None:
            raise Failure(f"the value {first} in the wheel's first column, found none")
        column = sorted(n["y"] for n in texts if abs(n["x"] - on_line["x"]) < 1)
        steps = [b - a for a, b in zip(column, column[1:]) if b - a > 0.5]
        if not steps:
            raise Failure("the wheel's first column with more than one value, found one")
        row = min(steps)
        x = on_line["x"] + on_line["width"] / 2
        y = on_line["y"] + on_line["height"] / 2
        top = self.point(x, y)
        below = self.point(x, y + row)
        return {"text": picker["text"], "hour": top, "row": below[1] - top[1]}

    def touch(self, kind, x=None, y=None):
        points = [] if x is None else [{"x": x, "y": y, "id": 1}]
        self.b.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, selector):
        x, y = self.centre(selector)
        self.touch("touchStart", x, y)
        self.b.pump(0.05)
        self.touch("touchEnd")
        return self.settle()

    def drag(self, selector, dx, dy, steps=10, rest=0.1, step_time=0.016):
        """A finger down on the match, moved by (dx, dy) CSS pixels, resting before it lifts."""
        x, y = self.centre(selector)
        self.drag_at(x, y, dx, dy, steps, rest, step_time)

    def drag_at(self, x, y, dx, dy, steps=10, rest=0.1, step_time=0.016):
        self.touch("touchStart", x, y)
        for i in range(1, steps + 1):
            self.b.pump(step_time)
            self.touch("touchMove", x + dx * i / steps, y + dy * i / steps)
        self.b.pump(rest)
        self.touch("touchEnd")
        return self.settle()

    def type_text(self, text):
        self.b.call("Input.insertText", text=text)

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.b.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                        windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)
