#!/usr/bin/python3
"""The pollen service's access log under load: while many kept-alive clients ask at once, every
answered request has its line (whole, naming its region) within a second or two, and a SIGTERM in
the middle of the load loses none: at the stop the log holds a line for every reply a client got,
and no more lines than requests sent.

  test_service_log.py BINARY"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/respirello-pollini"
KEY = "0123456789abcdef0123456789abcdef"
REGIONS = ["ABR", "LOM", "SIC", "VEN", "TOS"]
LINE = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 "GET" "/floravento/service" '
                  r'loc="([A-Z]{3})" t="wpt,r" 200 \d+ [0-9.]+ms$')


def start(keys_file, log):
    proc = subprocess.Popen([BINARY, "--port", "0", "--keys", keys_file, "--today", "2026-04-15"],
                            stdout=log, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with open(log.name) as f:
            m = re.match(r"listening on http://127\.0\.0\.1:(\d+)\n", f.readline())
        if m:
            return proc, int(m.group(1))
        time.sleep(0.02)
    proc.kill()
    raise AssertionError("the service did not start")


class Client(threading.Thread):
    """One kept-alive connection asking for reports until told to stop or the service goes."""

    def __init__(self, port, stop):
        super().__init__(daemon=True)
        self.port, self.stop, self.sent, self.answered = port, stop, 0, 0

    def run(self):
        try:
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        except OSError:
            return
        with sock:
            buffered = b""
            while not self.stop.is_set():
                loc = REGIONS[self.sent % len(REGIONS)]
                request = ("GET /floravento/service?loc=%s&key=%s&t=wpt,r HTTP/1.1\r\n"
                           "Host: x\r\n\r\n" % (loc, KEY)).encode()
                try:
                    sock.sendall(request)
                    self.sent += 1
                    while True:
                        head, sep, rest = buffered.partition(b"\r\n\r\n")
                        if sep:
                            m = re.search(rb"Content-Length: (\d+)", head, re.I)
                            length = int(m.group(1))
                            if len(rest) >= length:
                                buffered = rest[length:]
                                break
                        chunk = sock.recv(65536)
                        if not chunk:
                            return
                        buffered += chunk
                    self.answered += 1
                except OSError:
                    return


class AccessLogUnderLoad(unittest.TestCase):
    def setUp(self):
        self.keys = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        self.keys.write(KEY + "\n")
        self.keys.close()
        self.log = tempfile.NamedTemporaryFile("w", suffix=".log", delete=False)

    def tearDown(self):
        os.unlink(self.keys.name)
        self.log.close()
        os.unlink(self.log.name)

    def lines(self):
        with open(self.log.name) as f:
            return f.read().splitlines()[1:]

    def test_every_reply_has_its_line_and_a_sigterm_under_load_loses_none(self):
        proc, port = start(self.keys.name, self.log)
        stop = threading.Event()
        clients = [Client(port, stop) for _ in range(40)]
        for c in clients:
            c.start()
        try:
            # While it runs: the lines come within a second or two, not only at the stop.
            time.sleep(1.0)
            answered_then = sum(c.answered for c in clients)
            time.sleep(2.0)
            self.assertGreater(answered_then, 0)
            self.assertGreaterEqual(len(self.lines()), answered_then)
            # The stop, with the clients still asking.
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=60), 0)
        finally:
            stop.set()
            if proc.poll() is None:
                proc.kill()
        for c in clients:
            c.join(timeout=10)
        with open(self.log.name) as f:
            text = f.read()
        self.assertTrue(text.endswith("stopped on SIGTERM\n"), text[-200:])
        lines = text.splitlines()[1:-1]
        answered = sum(c.answered for c in clients)
        sent = sum(c.sent for c in clients)
        self.assertGreaterEqual(len(lines), answered)
        self.assertLessEqual(len(lines), sent)
        for line in lines:
            self.assertRegex(line, LINE)


if __name__ == "__main__":
    unittest.main()
