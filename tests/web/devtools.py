"""Headless Chromium driven through its DevTools protocol: one browser, one page.

The browser is Debian's chromium (--headless=new --no-sandbox), started on a profile folder of its
own with --remote-debugging-port=0; the port it picked is read from DevToolsActivePort in that
folder, and the page target's websocket is taken from /json/list. Every call waits for its own
reply within a bounded time; the events that come meanwhile are kept (the console's lines, the
page's load events) for the caller to read.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


def stop_process(process, grace_s=10):
    """Ends a program this runner started: SIGTERM, then SIGKILL after the grace period."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace_s)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Failure(Exception):
    """A step that did not hold: what was expected and what was found."""


class Browser:
    def __init__(self, chromium="chromium", start_timeout=30.0, call_timeout=15.0):
        self.call_timeout = call_timeout
        self.profile = tempfile.mkdtemp(prefix="respirello-chromium-")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--mute-audio", "about:blank"],
            stdout=self.log, stderr=subprocess.STDOUT)
        self.ws = None
        self.next_id = 0
        self.events = []
        self.console = []  # (type, text) of every console line since start
        try:
            port = self._read_port(start_timeout)
            self.ws = websocket.create_connection(self._page_socket(port, start_timeout),
                                                  timeout=call_timeout, suppress_origin=True)
        except Exception:
            self.close()
            raise

    def _read_port(self, timeout):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"chromium running, found it ended with status "
                              f"{self.process.returncode} (log {self.log.name})")
            try:
                with open(active) as f:
                    first = f.readline().strip()
                if first.isdigit():
                    return int(first)
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise Failure(f"DevToolsActivePort within {timeout:g} s, found none")

    def _page_socket(self, port, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as r:
                targets = json.load(r)
            pages = [t for t in targets if t.get("type") == "page"]
            if pages:
                return pages[0]["webSocketDebuggerUrl"]
            time.sleep(0.1)
        raise Failure(f"a page target within {timeout:g} s, found none")

    def close(self):
        if self.ws is not None:
            try:
                self.ws.close()
            except Exception:
                pass
            self.ws = None
        stop_process(self.process)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _take_event(self, message):
        self.events.append(message)
        if message.get("method") == "Runtime.consoleAPICalled":
            p = message["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            self.console.append((p["type"], text))
        if len(self.events) > 2000:
            del self.events[:1000]

    def _receive(self, deadline, what):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Failure(f"{what} within the time allowed, found no reply")
        self.ws.settimeout(remaining)
        try:
            return json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            raise Failure(f"{what} within the time allowed, found no reply") from None
        except websocket.WebSocketConnectionClosedException:
            raise Failure(f"{what}, found the browser's connection closed") from None

    def call(self, method, timeout=None, **params):
        """Sends one protocol command and returns its result; a protocol error is a Failure."""
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        deadline = time.monotonic() + (timeout or self.call_timeout)
        while True:
            message = self._receive(deadline, f"a reply to {method}")
            if message.get("id") == mine:
                if "error" in message:
                    raise Failure(f"{method} done, found the error {message['error'].get('message')}")
                return message.get("result", {})
            if "method" in message:
                self._take_event(message)

    def pump(self, seconds):
        """Takes in the events that come within the time given."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.ws.settimeout(max(0.001, deadline - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                return
            if "method" in message:
                self._take_event(message)

    def wait_event(self, method, timeout, since=0):
        """The first event of that method after index `since` of self.events."""
        deadline = time.monotonic() + timeout
        while True:
            for e in self.events[since:]:
                if e.get("method") == method:
                    return e
            since = len(self.events)
            message = self._receive(deadline, f"the event {method}")
            if "method" in message:
                self._take_event(message)

    def evaluate(self, expression, timeout=None):
        """The value of a JS expression in the page (promises awaited); a thrown error fails."""
        r = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                      returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise Failure(f"{expression} evaluated, found the exception {text}")
        return r["result"].get("value")
