#!/usr/bin/python3
"""The stand-in pollen service as the app meets it: the real binary started on a free port, asked
over HTTP for every region, refused for wrong requests, its access log free of the key, a hundred
clients at once, and a clean stop on SIGINT and SIGTERM.

usage: test_service_http.py BUILD/respirello-pollini"""
import datetime
import http.client
import json
import os
import re
import resource
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "build/respirello-pollini"
KEY = "5e1d2c3b4a59687766554433221100ff"
OTHER_KEY = "00112233445566778899aabbccddeeff"
TODAY = "2026-05-20"  # a Wednesday
MONDAY = "2026-05-18"

REGIONS = {
    "ABR": "Abruzzo", "BAS": "Basilicata", "CAL": "Calabria", "CAM": "Campania",
    "EMR": "Emilia Romagna", "FVG": "Friuli Venezia Giulia", "LAZ": "Lazio", "LIG": "Liguria",
    "LOM": "Lombardia", "MAR": "Marche", "MOL": "Molise", "PIE": "Piemonte", "PUG": "Puglia",
    "SAR": "Sardegna", "SIC": "Sicilia", "TAA": "Trentino Alto Adige", "TOS": "Toscana",
    "UMB": "Umbria", "VDA": "Valle d'Aosta", "VEN": "Veneto",
}


class Service:
    """One running service; its standard output is collected line by line."""

    def __init__(self, *args, keys=(KEY, OTHER_KEY), open_files=None):
        self.keys_file = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        self.keys_file.write("# test keys\n" + "\n".join(keys) + "\n")
        self.keys_file.close()
        limit = None
        if open_files is not None:  # (soft, hard), as a shell's ulimit sets them
            def limit():
                resource.setrlimit(resource.RLIMIT_NOFILE, open_files)
        self.process = subprocess.Popen(
            [BINARY, "--port", "0", "--keys", self.keys_file.name, *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, preexec_fn=limit)
        first = self.process.stdout.readline()
        match = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)\n", first)
        if not match:
            self.process.kill()
            raise AssertionError("first line %r, stderr %r" % (first, self.process.stderr.read()))
        self.port = int(match.group(1))
        self.requests = 0  # requests sent so far: each writes one access line
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # The library's messages are read on too, so that many of them never fill the pipe.
        self.errors = []
        self.error_reader = threading.Thread(target=self.errors.extend,
                                             args=(self.process.stderr,), daemon=True)
        self.error_reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line)

    def settled_lines(self):
        """Every access line of the requests sent so far (a line may follow its reply)."""
        deadline = time.monotonic() + 5
        while len(self.lines) < self.requests and time.monotonic() < deadline:
            time.sleep(0.01)
        return list(self.lines)

    def get(self, query, path="/floravento/service", method="GET", body=None):
        self.requests += 1
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request(method, path + ("?" + query if query is not None else ""), body=body)
            reply = conn.getresponse()
            return reply.status, reply.getheader("Content-Type"), reply.read()
        finally:
            conn.close()

    def stop(self, sig=signal.SIGTERM):
        self.process.send_signal(sig)
        # Generous: under the sanitizers on a loaded machine, closing a thousand connections that
        # slow clients left behind once took longer than 10 s.
        code = self.process.wait(timeout=60)
        self.reader.join(timeout=5)
        self.error_reader.join(timeout=5)
        stderr = "".join(self.errors)
        self.process.stdout.close()
        self.process.stderr.close()
        os.unlink(self.keys_file.name)
        return code, stderr


def exchange(port, data, timeout=10):
    """Sends raw bytes on a new connection and reads until the service closes it: the status, the
    body, and whether the service closed (False: still open after the time-out)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        try:
            sock.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused before it was all sent: the reply may still be there to read
        reply = b""
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                reply += chunk
        except socket.timeout:
            return None, reply, False
        except ConnectionResetError:
            pass  # closed with part of the request unread, after the reply
    head, _, body = reply.partition(b"\r\n\r\n")
    match = re.match(rb"HTTP/1\.1 (\d{3}) ", head)
    return (int(match.group(1)) if match else None), body, True


def query(loc="LOM", key=KEY, t="wpt,r"):
    parts = []
    if loc is not None:
        parts.append("loc=" + loc)
    if key is not None:
        parts.append("key=" + key)
    if t is not None:
        parts.append("t=" + t)
    return "&".join(parts)


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service("--today", TODAY)

    @classmethod
    def tearDownClass(cls):
        code, stderr = cls.service.stop()
        assert code == 0, stderr
        assert KEY not in stderr and OTHER_KEY not in stderr, stderr

    def test_every_region_answers_with_the_weekly_report(self):
        for code, name in REGIONS.items():
            with self.subTest(region=code):
                status, ctype, body = self.service.get(query(loc=code))
                self.assertEqual(status, 200)
                self.assertTrue(ctype.startswith("application/json"), ctype)
                reply = json.loads(body)
                self.assertEqual(set(reply), {"success", "data"})
                self.assertIs(reply["success"], True)
                data = reply["data"]
                self.assertEqual(set(data), {"week", "locality", "previous_week", "current_week"})
                self.assertEqual(data["week"], MONDAY)
                self.assertEqual(data["locality"], name)
                self.assertEqual(set(data["previous_week"]), {"values", "levels"})
                self.assertEqual(set(data["current_week"]), {"values", "levels", "trend"})
                for week in ("previous_week", "current_week"):
                    values = data[week]["values"]
                    levels = data[week]["levels"]
                    self.assertEqual(len(values), 11)
                    self.assertEqual(len(levels), 11)
                    for v in values:
                        self.assertIsInstance(v, float)
                        self.assertGreaterEqual(v, 0)
                        self.assertEqual(round(v, 1), v)
                    for lv in levels:
                        self.assertIn(lv, (0, 1, 2, 3))
                        self.assertIsInstance(lv, int)
                trend = data["current_week"]["trend"]
                self.assertEqual(len(trend), 11)
                for tr in trend:
                    self.assertIn(tr, (-1, 0, 1))
                # In late May grasses and olive are in the air everywhere.
                self.assertGreater(data["current_week"]["values"][7], 0)
                self.assertGreater(data["current_week"]["values"][8], 0)

    def test_same_question_same_answer(self):
        first = self.service.get(query(loc="TOS"))
        second = self.service.get(query(loc="TOS"))
        self.assertEqual(first, second)
        self.assertNotEqual(first[2], self.service.get(query(loc="UMB"))[2])

    def test_refusals(self):
        cases = [
            ("unknown region", query(loc="XYZ"), "/floravento/service", "GET", 404),
            ("empty region", query(loc=""), "/floravento/service", "GET", 404),
            ("region in lower case", query(loc="lom"), "/floravento/service", "GET", 404),
            ("no region", query(loc=None), "/floravento/service", "GET", 400),
            ("wrong key", query(key="ffffffffffffffffffffffffffffffff"), "/floravento/service",
             "GET", 403),
            ("missing key", query(key=None), "/floravento/service", "GET", 403),
            ("empty key", query(key=""), "/floravento/service", "GET", 403),
            ("wrong t", query(t="wpt"), "/floravento/service", "GET", 400),
            ("missing t", query(t=None), "/floravento/service", "GET", 400),
            ("no query", None, "/floravento/service", "GET", 403),
            ("another path", query(), "/floravento/other", "GET", 404),
            ("root", None, "/", "GET", 404),
            ("POST", query(), "/floravento/service", "POST", 405),
            ("POST with a body", query(), "/floravento/service", "POST+", 405),
            ("HEAD", query(), "/floravento/service", "HEAD", 405),
        ]
        for what, q, path, method, status in cases:
            with self.subTest(what):
                body = b"x" * 300000 if method == "POST+" else None
                got, ctype, body = self.service.get(q, path=path, method=method.rstrip("+"),
                                                    body=body)
                self.assertEqual(got, status)
                self.assertTrue(ctype.startswith("application/json"), ctype)
                if method == "HEAD":
                    continue
                reply = json.loads(body)
                self.assertIs(reply["success"], False)
                self.assertIsInstance(reply["error"], str)
                self.assertTrue(reply["error"])

    def test_request_heads_up_to_32_kb_get_the_services_answer_and_an_access_line(self):
        line = ("GET /floravento/service?%s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Connection: close\r\n")
        cases = [
            ("a request line of 32 KB", (line % query(loc="A" * 32768, key=OTHER_KEY)) + "\r\n",
             404),
            ("a header field of 32 KB", (line % query(key=OTHER_KEY)) + "X-Pad: %s\r\n\r\n"
             % ("p" * 32768), 200),
            ("a header field of 32 KB, a wrong key",
             (line % query(key="f" * 32)) + "X-Pad: %s\r\n\r\n" % ("p" * 32768), 403),
        ]
        before = len(self.service.settled_lines())
        for what, head, status in cases:
            with self.subTest(what):
                self.service.requests += 1
                got, body, _ = exchange(self.service.port, head.encode())
                self.assertEqual(got, status)
                self.assertIs(json.loads(body)["success"], status == 200)
        lines = self.service.settled_lines()[before:]
        self.assertEqual([int(l.split()[-3]) for l in lines], [s for _, _, s in cases])
        self.assertNotIn(OTHER_KEY, "".join(lines))

    def test_a_request_head_far_too_long_is_refused_without_quoting_the_key(self):
        # Past what a connection holds the library refuses it itself: no access line.
        status, _, _ = exchange(self.service.port, ("GET /floravento/service?%s HTTP/1.1\r\n"
                                                    "\r\n" % query(loc="A" * 200000,
                                                                   key=OTHER_KEY)).encode())
        self.assertEqual(status, 414)

    def test_garbage_is_refused_with_400_and_the_connection_closed(self):
        cases = [
            ("binary with NUL bytes", b"\x00\x01\x02\x03\r\n\r\n"),
            ("a TLS greeting", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"),
            ("binary without a space", b"\xde\xad\xbe\xef\r\n\r\n"),
            ("a binary method", b"\x16\x03 \x01 HTTP/1.1\r\n\r\n"),
            ("a NUL in the target", b"GET /floravento/\x00service HTTP/1.1\r\n\r\n"),
            ("no version", b"GET /floravento/service\r\n\r\n"),
            ("words", b"hello there friend\r\n\r\n"),
        ]
        before = len(self.service.settled_lines())
        for what, data in cases:
            with self.subTest(what):
                self.service.requests += 1
                status, body, closed = exchange(self.service.port, data, timeout=5)
                self.assertEqual(status, 400, body)
                reply = json.loads(body)
                self.assertIs(reply["success"], False)
                self.assertEqual(reply["error"], "malformed request")
                self.assertTrue(closed)
        lines = self.service.settled_lines()[before:]
        self.assertEqual(len(lines), len(cases), lines)
        for line in lines:
            self.assertRegex(line, r'^\S+ 127\.0\.0\.1 "[^"]*" "[^"]*" loc=\S+ t=\S+ 400 \d+ '
                                   r'[0-9.]+ms\n$')
        self.assertEqual(self.service.get(query())[0], 200)

    def test_a_head_that_trickles_in_is_cut_off_by_its_deadline(self):
        # A header line a second would hold the connection for ever against an idle time-out;
        # the head's own deadline (10 s) closes it however much keeps arriving.
        sock = socket.create_connection(("127.0.0.1", self.service.port), timeout=5)
        try:
            sock.sendall(b"GET /floravento/service HTTP/1.1\r\n")
            started = time.monotonic()
            closed = False
            while not closed and time.monotonic() - started < 40:
                readable, _, _ = select.select([sock], [], [], 1)
                if readable:
                    closed = sock.recv(65536) == b""
                else:
                    try:
                        sock.sendall(b"X-Trickle: y\r\n")
                    except OSError:
                        closed = True
            self.assertTrue(closed, "still open after 40 s of header lines")
        finally:
            sock.close()

    def test_connection_kept_for_the_next_request(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.service.port, timeout=10)
        try:
            self.service.requests += 2
            conn.request("GET", "/floravento/service?" + query(loc="MAR"))
            first = conn.getresponse()
            first.read()
            sock = conn.sock
            self.assertIsNotNone(sock)
            conn.request("GET", "/floravento/service?" + query(loc="MOL"))
            second = conn.getresponse()
            self.assertEqual(json.loads(second.read())["data"]["locality"], "Molise")
            self.assertIs(conn.sock, sock)
        finally:
            conn.close()

    def test_a_get_with_a_body_is_refused_unread_and_the_connection_closed(self):
        self.service.requests += 1
        status, body, closed = exchange(
            self.service.port, ("GET /floravento/service?%s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Length: 100\r\n\r\n" % query()).encode() + b"x" * 100)
        self.assertEqual(status, 400)
        self.assertEqual(json.loads(body), {"success": False, "error": "a GET carries no body"})
        self.assertTrue(closed)
        self.assertEqual(self.service.get(query(loc="LOM"))[0], 200)

    def test_percent_encoded_parameters_are_decoded(self):
        status, _, _ = self.service.get("loc=L%4FM&key=" + KEY + "&t=wpt%2Cr")
        self.assertEqual(status, 200)

    def test_access_log_names_requests_never_the_key(self):
        before = len(self.service.settled_lines())
        self.service.get(query(loc="SIC"))
        self.service.get(query(loc="SIC", key=OTHER_KEY))
        self.service.get(query(loc="SIC", key="ffffffffffffffffffffffffffffffff"))
        self.service.get(query(loc="SIC%0D%0Aforged"))
        lines = self.service.settled_lines()[before:]
        self.assertEqual(len(lines), 4, lines)
        for line, status in zip(lines, (200, 200, 403, 404)):
            self.assertRegex(line, r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 "GET" '
                                   r'"/floravento/service" loc="SIC[^"]*" t="wpt,r" %d \d+ '
                                   r'[0-9.]+ms\n$' % status)
        self.assertIn(r'loc="SIC\x0d\x0aforged"', lines[3])
        log = "".join(self.service.settled_lines())
        for key in (KEY, OTHER_KEY, "ffffffffffffffffffffffffffffffff"):
            self.assertNotIn(key, log)

    def test_listens_on_loopback_only(self):
        port_hex = "%04X" % self.service.port
        listening = []
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            with open(table) as f:
                next(f)
                for row in f:
                    local, state = row.split()[1], row.split()[3]
                    if state == "0A" and local.endswith(":" + port_hex):
                        listening.append(local)
        self.assertEqual(listening, ["0100007F:" + port_hex])

    def test_a_hundred_clients_at_once_are_all_answered(self):
        clients = 100
        barrier = threading.Barrier(clients)
        results = [None] * clients

        def client(i):
            code = list(REGIONS)[i % len(REGIONS)]
            sock = socket.create_connection(("127.0.0.1", self.service.port), timeout=20)
            try:
                barrier.wait(timeout=20)
                sock.sendall(("GET /floravento/service?%s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Connection: close\r\n\r\n" % query(loc=code)).encode())
                data = b""
                while True:
                    chunk = sock.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                head, _, body = data.partition(b"\r\n\r\n")
                ok = head.startswith(b"HTTP/1.1 200 ") and json.loads(body)["data"]["locality"]
                results[i] = ok == REGIONS[code]
            except Exception as error:  # noqa: BLE001 - reported through the results
                results[i] = repr(error)
            finally:
                sock.close()

        self.service.requests += clients
        threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=60)
        self.assertEqual([r for r in results if r is not True], [])


class LifecycleTest(unittest.TestCase):
    def test_stops_cleanly_on_sigint_and_sigterm(self):
        for sig, name in ((signal.SIGINT, "SIGINT"), (signal.SIGTERM, "SIGTERM")):
            with self.subTest(name):
                service = Service("--today", TODAY)
                self.assertEqual(service.get(query())[0], 200)
                code, stderr = service.stop(sig)
                self.assertEqual(code, 0, stderr)
                self.assertEqual(stderr, "")
                self.assertEqual(service.lines[-1], "stopped on %s\n" % name)
                with self.assertRaises(OSError):
                    socket.create_connection(("127.0.0.1", service.port), timeout=2).close()

    def test_raises_its_soft_open_file_limit_as_far_as_the_hard_one_allows(self):
        for soft, hard in ((1024, 4096), (1024, 1024)):
            with self.subTest(soft=soft, hard=hard):
                service = Service(open_files=(soft, hard))
                try:
                    with open("/proc/%d/limits" % service.process.pid) as f:
                        row = next(l for l in f if l.startswith("Max open files"))
                    now_soft, now_hard = (int(v) for v in row.split()[3:5])
                    self.assertEqual(now_hard, hard)
                    # Room for its 2 048 connections and the files beside them, within the hard.
                    self.assertGreater(now_soft, min(2048, hard - 1))
                    self.assertLessEqual(now_soft, hard)
                    self.assertEqual(service.get(query())[0], 200)
                finally:
                    service.stop()

    def test_without_today_reports_the_current_week(self):
        service = Service()
        try:
            _, _, body = service.get(query())
        finally:
            service.stop()
        today = datetime.date.today()
        monday = today - datetime.timedelta(days=today.weekday())
        self.assertIn(json.loads(body)["data"]["week"],
                      (monday.isoformat(), (monday + datetime.timedelta(days=7)).isoformat()))

    def test_bad_start_ups(self):
        keys = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        keys.write(KEY + "\nnot-a-key\n")
        keys.close()
        busy = Service()
        try:
            cases = [
                ("port out of range", ["--port", "65536"], 2, "--port"),
                ("port not a number", ["--port", "80a"], 2, "--port"),
                ("no such date", ["--today", "2026-02-30"], 2, "--today"),
                ("unknown option", ["--verbose", "1"], 2, "unknown option"),
                ("option without value", ["--port"], 2, "missing value"),
                ("missing keys file", ["--keys", "/nonexistent/keys.txt"], 2, "cannot read"),
                ("bad line in keys file", ["--keys", keys.name], 2, ":2: not a key"),
                ("port in use", ["--port", str(busy.port)], 1, "cannot listen"),
            ]
            for what, args, code, message in cases:
                with self.subTest(what):
                    run = subprocess.run([BINARY, *args], capture_output=True, text=True,
                                         timeout=10, stdin=subprocess.DEVNULL)
                    self.assertEqual(run.returncode, code, run.stderr)
                    self.assertIn(message, run.stderr)
                    self.assertEqual(run.stdout, "")
                    self.assertNotIn(KEY, run.stderr)
        finally:
            busy.stop()
            os.unlink(keys.name)

    def test_a_keys_file_that_is_no_small_regular_file_stops_start_up_in_one_line(self):
        folder = tempfile.mkdtemp()
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)  # nobody writes it: opening it to read would wait for ever
        sparse = os.path.join(folder, "sparse.txt")
        with open(sparse, "w") as f:
            f.write(KEY + "\n")
            f.truncate(3 << 30)  # 3 GB, nearly all of it a hole
        cases = [
            ("a device that never ends", "/dev/zero", "not a regular file"),
            ("a pipe", fifo, "not a regular file"),
            ("a folder", folder, "a folder, not a file"),
            ("a sparse file of 3 GB", sparse, "larger than 1048576 bytes"),
        ]
        try:
            for what, path, why in cases:
                with self.subTest(what):
                    run = subprocess.run([BINARY, "--port", "0", "--keys", path],
                                         capture_output=True, text=True, timeout=10,
                                         stdin=subprocess.DEVNULL)
                    self.assertEqual(run.returncode, 2, run.stderr)
                    self.assertEqual(run.stderr, "respirello-pollini: cannot read the keys file "
                                                 "%s: %s\n" % (path, why))
                    self.assertEqual(run.stdout, "")
        finally:
            os.unlink(fifo)
            os.unlink(sparse)
            os.rmdir(folder)


# One process holding COUNT slow connections to PORT: each sends a request line, then a header line
# every EVERY seconds and never ends its head; one the service closes is opened again at once.
# Prints "held" once all are open, then after each round the number open; stops when its standard
# input closes.
SLOW_HOLDER = r"""
import errno, os, resource, select, socket, sys, time
port, count, every = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
if soft < count + 32:
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 32), hard))

def open_one():
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    sock.sendall(b"GET /floravento/service HTTP/1.1\r\n")
    sock.setblocking(False)
    return sock

socks = [open_one() for _ in range(count)]
print("held", flush=True)
line = 0
while not select.select([sys.stdin], [], [], every)[0]:
    line += 1
    for i, sock in enumerate(socks):
        try:
            if sock.recv(1) == b"":
                raise ConnectionError
        except BlockingIOError:
            pass
        except OSError:
            sock.close()
            socks[i] = open_one()
            continue
        try:
            sock.send(b"X-Slow-%d: y\r\n" % line)
        except OSError:
            sock.close()
            socks[i] = open_one()
    print("open", len(socks), flush=True)
"""


class SlowClientsTest(unittest.TestCase):
    SLOW = 1100
    HOLDERS = 4  # each within an ordinary open-file limit

    def test_a_good_client_is_answered_while_slow_ones_hold_their_connections(self):
        # The usual limit of 1 024 open files, which the service cannot raise: 1 100 connections
        # would pass it.
        service = Service("--today", TODAY, open_files=(1024, 1024))
        holders = []
        try:
            for _ in range(self.HOLDERS):
                holders.append(subprocess.Popen(
                    [sys.executable, "-c", SLOW_HOLDER, str(service.port),
                     str(self.SLOW // self.HOLDERS), "2"],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True))
            for holder in holders:
                self.assertEqual(holder.stdout.readline(), "held\n")
            time.sleep(2)  # every slow connection has sent a header line since it opened

            service.requests += 1
            started = time.monotonic()
            status, _, body = service.get(query(loc="SAR"))
            took = time.monotonic() - started
            self.assertEqual(status, 200)
            self.assertEqual(json.loads(body)["data"]["locality"], "Sardegna")
            # Generous: a slow machine under the sanitizers; before, no answer came at all.
            self.assertLess(took, 8, "answered after %.1f s" % took)
            print("(a good client answered in %.3f s beside %d slow ones)" % (took, self.SLOW),
                  file=sys.stderr)
            each = self.SLOW // self.HOLDERS
            for holder in holders:
                self.assertIsNone(holder.poll())  # still holding, still sending header lines
                self.assertEqual(holder.stdout.readline(), "open %d\n" % each)
        finally:
            for holder in holders:
                holder.stdin.close()
            for holder in holders:
                holder.wait(timeout=30)
                holder.stdout.close()
            code, stderr = service.stop()
        self.assertEqual(code, 0, stderr)
        self.assertEqual(service.lines[-1], "stopped on SIGTERM\n")
        self.assertNotIn(KEY, stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
