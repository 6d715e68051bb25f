#!/usr/bin/python3
"""Runs the journeys (tests/web/journeys.py) in one headless Chromium emulating phones, against
the pollen service serving the site on a free loopback port.

    tests/web/run_journeys.py --pollini build/respirello-pollini --site build-web/site \
        [--shots DIR] [--only NAME ...] [--chromium PATH]

Each journey starts on a fresh origin (storage, caches and service workers cleared). A failure is
one line naming the journey, the step and what was expected and found, with the page's last
console lines and a screenshot (DIR/failed-NAME.png); the status is 1 when any journey failed.
"""

import argparse
import os
import subprocess
import sys
import threading
import time
import traceback
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from app_page import AppPage  # noqa: E402
from devtools import Browser, Failure, stop_process  # noqa: E402
import journeys  # noqa: E402

START_TIMEOUT = 15.0


class Service:
    """respirello-pollini on a free loopback port, serving the site beside its API."""

    def __init__(self, pollini, site):
        self.process = subprocess.Popen(
            [pollini, "--port", "0", "--web-root", site],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self._first_line()
        prefix = "listening on "
        if not first.startswith(prefix):
            self.stop()
            raise Failure(f"the service's first line 'listening on URL', found {first!r}")
        self.url = first[len(prefix):].strip().rstrip("/") + "/"
        # The access lines are read on so the service never blocks on a full pipe.
        self.lines = []
        threading.Thread(target=self._drain, daemon=True).start()
        self._wait_serving()

    def _first_line(self):
        result = []
        reader = threading.Thread(target=lambda: result.append(self.process.stdout.readline()),
                                  daemon=True)
        reader.start()
        reader.join(START_TIMEOUT)
        if not result:
            self.stop()
            raise Failure(f"the service's first line within {START_TIMEOUT:g} s, found none")
        return result[0]

    def _drain(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def _wait_serving(self):
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            try:
                with urllib.request.urlopen(self.url, timeout=5) as r:
                    if r.status == 200:
                        return
            except OSError as e:
                if time.monotonic() > deadline:
                    self.stop()
                    raise Failure(f"the page at {self.url}, found {e}") from None
            time.sleep(0.1)

    def stop(self):
        stop_process(self.process)


class Journey:
    def __init__(self, name, profile, shots, service):
        self.name = name
        self.profile = profile
        self.shots = shots
        self.service = service
        self.current = "the start"
        self.page = None

    def step(self, name):
        self.current = name

    def shot(self, name):
        if not self.shots:
            return
        suffix = "" if self.profile == "iphone5" else "-" + self.profile
        self.page.settle()
        self.page.screenshot(os.path.join(self.shots, f"web-{name}{suffix}.png"))

    def stop_service(self):
        self.service.stop()


def run(args):
    service = Service(args.pollini, args.site)
    browser = None
    failed = []
    try:
        browser = Browser(args.chromium)
        for name, profile, journey in journeys.JOURNEYS:
            if args.only and name not in args.only:
                continue
            j = Journey(name, profile, args.shots, service)
            start = time.monotonic()
            try:
                page = AppPage(browser, service.url, profile)
                j.page = page
                journey(j, page)
                print(f"ok   {name} ({profile}) {time.monotonic() - start:.1f} s", flush=True)
            except Failure as e:
                failed.append(name)
                print(f"FAIL {name} ({profile}), step \"{j.current}\": {e}", flush=True)
                lines = [text for _, text in browser.console[-6:]]
                print("     last console lines: " + " | ".join(lines), flush=True)
                if args.shots and j.page is not None:
                    try:
                        j.page.screenshot(os.path.join(args.shots, f"failed-{name}.png"))
                    except Failure:
                        pass
            except Exception:
                failed.append(name)
                print(f"FAIL {name} ({profile}), step \"{j.current}\":", flush=True)
                traceback.print_exc()
    finally:
        if browser is not None:
            browser.close()
        service.stop()
    return 1 if failed else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pollini", default=os.path.join(top, "build", "respirello-pollini"))
    ap.add_argument("--site", default=os.path.join(top, "build-web", "site"))
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--shots", default="", help="folder for the screenshots (web-NAME.png)")
    ap.add_argument("--only", nargs="*", default=[], help="the journeys to run, by name")
    args = ap.parse_args()
    known = [name for name, _, _ in journeys.JOURNEYS]
    unknown = [name for name in args.only if name not in known]
    if unknown:
        ap.error(f"no journey named {', '.join(unknown)} (the journeys: {', '.join(known)})")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    try:
        return run(args)
    except Failure as e:
        print(f"FAIL the journeys could not start: {e}", flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
