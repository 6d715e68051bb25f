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

    def __init__(self, *args, keys=(KEY, OTHER_KEY)):
        self.keys_file = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        self.keys_file.write("# test keys\n" + "\n".join(keys) + "\n")
        self.keys_file.close()
        self.process = subprocess.Popen(
            [BINARY, "--port", "0", "--keys", self.keys_file.name, *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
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
        code = self.process.wait(timeout=10)
        self.reader.join(timeout=5)
        stderr = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        os.unlink(self.keys_file.name)
        return code, stderr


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

    def test_a_request_head_too_long_is_refused_without_quoting_the_key(self):
        self.service.requests -= 1  # refused before it reaches the service: no access line
        status, _, _ = self.service.get(query(loc="A" * 40000, key=OTHER_KEY))
        self.assertEqual(status, 414)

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

    def test_a_get_with_a_body_is_not_served(self):
        self.service.requests -= 1  # closed before it is answered: no access line
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
            self.service.get(query(loc="LOM"), body=b"x" * 100)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
