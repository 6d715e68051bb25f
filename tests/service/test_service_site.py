#!/usr/bin/python3
"""The stand-in pollen service serving a site beside its API (--web-root), on another address
(--host) and over HTTPS (--tls, with a pair made by scripts/make-cert.sh): the real binary on a
free port, a site folder made for each test class.

usage: test_service_site.py BUILD/respirello-pollini"""
import gzip
import http.client
import os
import random
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "build/respirello-pollini"
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEY = "5e1d2c3b4a59687766554433221100ff"
SECRET = "the secret beside the site"
API = "/floravento/service?loc=LOM&key=%s&t=wpt,r" % KEY


def make_site(folder):
    """A site as the web build makes one, with a secret beside it and every way out of it."""
    site = os.path.join(folder, "site")
    os.makedirs(os.path.join(site, "icons"))
    os.makedirs(os.path.join(site, "sub"))
    text_js = "".join("function f%d() { return %d; }\n" % (i % 40, i) for i in range(3000))
    noise = random.Random(3).randbytes(40000)
    files = {
        "index.html": b"<!doctype html><title>Respirello</title>" + b"<p>x</p>" * 200,
        "respirello.js": text_js.encode(),
        "respirello.wasm": b"\0asm\1\0\0\0" + bytes(range(256)) * 200,
        "respirello.data": noise,
        "build-id.json": b'{"build":"one"}',
        "manifest.webmanifest": b'{"name":"Respirello","start_url":"./"}' + b" " * 600,
        "icons/icon-192.png": b"\x89PNG" + noise[:5000],
        "alarm.wav": b"RIFF" + noise[:3000],
        "tap.mp3": b"ID3" + noise[:3000],
        "notes.unknown": b"x" * 2000,
        "sub/index.html": b"<p>sub</p>",
    }
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "secret.txt"), "w") as f:
        f.write(SECRET)
    os.symlink("../secret.txt", os.path.join(site, "relative-out.txt"))
    os.symlink(os.path.join(folder, "secret.txt"), os.path.join(site, "absolute-out.txt"))
    os.symlink(folder, os.path.join(site, "folder-out"))
    os.symlink("index.html", os.path.join(site, "inner-link.html"))
    os.mkfifo(os.path.join(site, "fifo"))
    return site, files


class Service:
    def __init__(self, *args):
        self.keys = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        self.keys.write(KEY + "\n")
        self.keys.close()
        self.process = subprocess.Popen(
            [BINARY, "--port", "0", "--keys", self.keys.name, *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = self.process.stdout.readline()
        match = re.fullmatch(r"listening on (https?)://([0-9.]+):(\d+)\n", first)
        if not match:
            self.process.kill()
            raise AssertionError("first line %r, stderr %r" % (first, self.process.stderr.read()))
        self.scheme, self.host, self.port = match.group(1), match.group(2), int(match.group(3))
        # Read on, so that the access lines and the library's messages never fill a pipe; the
        # messages are kept, so that a stop that fails shows what the service said.
        self.errors = []
        self.readers = [
            threading.Thread(target=self.process.stdout.read, daemon=True),
            threading.Thread(target=self.errors.extend, args=(self.process.stderr,), daemon=True),
        ]
        for reader in self.readers:
            reader.start()

    def connection(self, context=None):
        if self.scheme == "https":
            return http.client.HTTPSConnection(self.host, self.port, timeout=10, context=context)
        return http.client.HTTPConnection(self.host, self.port, timeout=10)

    def get(self, path, method="GET", headers=None, context=None):
        """status, headers (lower-case names), body."""
        conn = self.connection(context)
        try:
            conn.request(method, path, headers=headers or {})
            reply = conn.getresponse()
            return (reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read())
        finally:
            conn.close()

    def stop(self):
        """The exit status after SIGTERM and all the service wrote on standard error."""
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=60)
        for reader in self.readers:
            reader.join(timeout=5)
        self.process.stdout.close()
        self.process.stderr.close()
        os.unlink(self.keys.name)
        return code, "".join(self.errors)


def assert_stopped_cleanly(service):
    code, stderr = service.stop()
    assert code == 0, "the stop ended with %r; standard error:\n%s" % (code, stderr)


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.site, cls.files = make_site(cls.folder)
        cls.service = Service("--web-root", cls.site)

    @classmethod
    def tearDownClass(cls):
        assert_stopped_cleanly(cls.service)
        shutil.rmtree(cls.folder)

    def test_each_file_with_its_type_plain_or_gzipped_as_the_client_takes_it(self):
        cases = [
            # path, file, type, gzipped when asked
            ("/", "index.html", "text/html; charset=utf-8", True),
            ("/index.html", "index.html", "text/html; charset=utf-8", True),
            ("/respirello.js", "respirello.js", "text/javascript; charset=utf-8", True),
            ("/respirello.wasm", "respirello.wasm", "application/wasm", True),
            ("/respirello.data", "respirello.data", "application/octet-stream", False),
            ("/build-id.json", "build-id.json", "application/json; charset=utf-8", False),
            ("/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", True),
            ("/icons/icon-192.png", "icons/icon-192.png", "image/png", False),
            ("/alarm.wav", "alarm.wav", "audio/wav", False),
            ("/tap.mp3", "tap.mp3", "audio/mpeg", False),
            ("/notes.unknown", "notes.unknown", "application/octet-stream", True),
            ("/sub/", "sub/index.html", "text/html; charset=utf-8", False),
            ("/inner-link.html", "index.html", "text/html; charset=utf-8", True),
        ]
        for path, name, ctype, compressible in cases:
            for encoding in ("gzip, deflate, br", "identity", None, "gzip;q=0"):
                with self.subTest(path=path, accept=encoding):
                    headers = {"Accept-Encoding": encoding} if encoding else {}
                    status, head, body = self.service.get(path, headers=headers)
                    self.assertEqual(status, 200)
                    self.assertEqual(head["content-type"], ctype)
                    self.assertEqual(head["cache-control"], "no-cache")
                    self.assertRegex(head["etag"], r'^"[^"]+"$')
                    gzipped = compressible and encoding == "gzip, deflate, br"
                    self.assertEqual(head.get("content-encoding"), "gzip" if gzipped else None)
                    self.assertEqual(head.get("vary"), "Accept-Encoding" if compressible else None)
                    self.assertEqual(int(head["content-length"]), len(body))
                    self.assertEqual(gzip.decompress(body) if gzipped else body, self.files[name])
                    if gzipped:
                        self.assertLess(len(body), len(self.files[name]) * 0.9)

    def test_an_unchanged_file_is_304_by_its_tag_a_changed_one_is_sent_again(self):
        for encoding in ("gzip", "identity"):
            with self.subTest(encoding):
                headers = {"Accept-Encoding": encoding}
                _, head, body = self.service.get("/respirello.js", headers=headers)
                tag = head["etag"]
                status, again, body = self.service.get(
                    "/respirello.js", headers=dict(headers, **{"If-None-Match": tag}))
                self.assertEqual((status, body), (304, b""))
                self.assertEqual(again["etag"], tag)
                self.assertNotIn("content-encoding", again)
                for other in ('"nope"', "W/" + tag, '"x", ' + tag, "*"):
                    status, _, _ = self.service.get("/respirello.js", headers=dict(
                        headers, **{"If-None-Match": other}))
                    self.assertEqual(status, 200 if other == '"nope"' else 304, other)
        # The plain file's tag is not the gzipped one's.
        _, plain, _ = self.service.get("/respirello.js")
        _, coded, _ = self.service.get("/respirello.js", headers={"Accept-Encoding": "gzip"})
        self.assertNotEqual(plain["etag"], coded["etag"])
        status, _, _ = self.service.get("/respirello.js", headers={
            "Accept-Encoding": "gzip", "If-None-Match": plain["etag"]})
        self.assertEqual(status, 200)

        # A file of its own, so that the other tests see the site as made.
        path = os.path.join(self.site, "changing.json")
        with open(path, "wb") as f:
            f.write(b'{"build":"one"}')
        _, head, _ = self.service.get("/changing.json")
        with open(path, "wb") as f:
            f.write(b'{"build":"two"}')
        os.utime(path, ns=(os.stat(path).st_atime_ns, os.stat(path).st_mtime_ns + 10**9))
        status, later, body = self.service.get("/changing.json",
                                               headers={"If-None-Match": head["etag"]})
        self.assertEqual((status, body), (200, b'{"build":"two"}'))
        self.assertNotEqual(later["etag"], head["etag"])

    def test_no_path_reaches_outside_the_folder(self):
        cases = [
            "/../secret.txt",
            "/%2e%2e/secret.txt",
            "/%2E%2E%2Fsecret.txt",
            "/..%2fsecret.txt",
            "/sub/../../secret.txt",
            "/./index.html",
            "//etc/passwd",
            "/etc/passwd",
            "/%2fetc%2fpasswd",
            "/index.html%00.png",
            "/index.html%00",
            "/relative-out.txt",
            "/absolute-out.txt",
            "/folder-out/secret.txt",
            "/fifo",
            "/sub",
            "/missing.js",
            "/respirello.js/",
        ]
        for path in cases:
            with self.subTest(path):
                status, head, body = self.service.get(path)
                self.assertEqual(status, 404)
                self.assertEqual(head["content-type"], "application/json; charset=utf-8")
                self.assertNotIn(SECRET.encode(), body)
                self.assertNotIn(b"doctype", body)

    def test_head_gives_the_heads_alone_and_other_methods_are_refused(self):
        conn = self.service.connection()
        try:
            conn.request("HEAD", "/respirello.js")
            reply = conn.getresponse()
            self.assertEqual(reply.status, 200)
            self.assertEqual(int(reply.getheader("Content-Length")),
                             len(self.files["respirello.js"]))
            self.assertEqual(reply.read(), b"")
            # The connection stays open for the next request.
            conn.request("GET", "/build-id.json")
            self.assertEqual(conn.getresponse().status, 200)
        finally:
            conn.close()
        for method in ("POST", "PUT", "DELETE", "OPTIONS"):
            with self.subTest(method):
                status, head, _ = self.service.get("/index.html", method=method)
                self.assertEqual(status, 405)
                self.assertEqual(head["allow"], "GET, HEAD")
        # The API keeps its own rules: GET only.
        status, head, _ = self.service.get(API, method="HEAD")
        self.assertEqual((status, head["allow"]), (405, "GET"))

    def test_the_api_answers_as_it_does_without_a_site(self):
        status, head, body = self.service.get(API)
        self.assertEqual(status, 200)
        self.assertTrue(head["content-type"].startswith("application/json"))
        self.assertIn(b'"locality":"Lombardia"', body)
        self.assertEqual(head["cache-control"], "no-store")
        status, _, _ = self.service.get("/floravento/service?loc=LOM&key=%s%%00&t=wpt,r" % KEY)
        self.assertEqual(status, 403)  # a NUL never cuts a key short into one accepted

    def test_clients_asking_for_a_file_at_once_all_get_it_whole(self):
        # The first requests of a file meet before it is kept: each is answered with the file.
        name = "concurrent.js"
        text = "".join("let v%d = %d;\n" % (i % 90, i) for i in range(20000)).encode()
        with open(os.path.join(self.site, name), "wb") as f:
            f.write(text)
        clients = 40
        barrier = threading.Barrier(clients)
        results = [None] * clients

        def client(i):
            try:
                barrier.wait(timeout=20)
                status, head, body = self.service.get(
                    "/" + name, headers={"Accept-Encoding": "gzip"} if i % 2 else {})
                if head.get("content-encoding") == "gzip":
                    body = gzip.decompress(body)
                results[i] = status == 200 and body == text
            except Exception as error:  # noqa: BLE001 - reported through the results
                results[i] = repr(error)

        threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=60)
        self.assertEqual([r for r in results if r is not True], [])

    def test_a_reply_under_way_keeps_its_bytes_when_its_file_is_renewed(self):
        # A kept file changes on disk while a client is still reading it: the next request keeps
        # the new copy, and the reply under way still sends the old one, whole and unchanged.
        name = "renewed.data"  # noise: sent as it is, never gzipped
        path = os.path.join(self.site, name)
        before = random.Random(5).randbytes(24 * 1024 * 1024)  # far more than the sockets hold
        after = random.Random(6).randbytes(len(before))
        with open(path, "wb") as f:
            f.write(before)
        try:
            slow = self.service.connection()
            slow.request("GET", "/" + name)
            reply = slow.getresponse()
            self.assertEqual(reply.status, 200)
            begun = reply.read(64 * 1024)  # the rest waits in the service
            with open(path, "wb") as f:
                f.write(after)
            os.utime(path, ns=(os.stat(path).st_atime_ns, os.stat(path).st_mtime_ns + 10**9))
            status, _, body = self.service.get("/" + name)
            self.assertEqual((status, len(body), body == after), (200, len(after), True))
            rest = reply.read()
            slow.close()
            self.assertEqual(len(begun) + len(rest), len(before))
            self.assertTrue(begun + rest == before, "the reply under way changed its bytes")
        finally:
            os.unlink(path)

    def test_garbage_is_still_refused_with_400_beside_a_site(self):
        import socket
        with socket.create_connection(("127.0.0.1", self.service.port), timeout=5) as sock:
            sock.sendall(b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03")
            reply = b""
            while chunk := sock.recv(65536):
                reply += chunk
        self.assertTrue(reply.startswith(b"HTTP/1.1 400 "), reply)
        self.assertIn(b"malformed request", reply)

    def test_a_file_too_large_to_keep_is_sent_from_its_file(self):
        big = os.path.join(self.site, "big.data")
        size = 64 * 1024 * 1024 + 4096
        with open(big, "wb") as f:
            f.truncate(size)
            f.seek(size - 5)
            f.write(b"tail!")
        try:
            conn = self.service.connection()
            conn.request("GET", "/big.data", headers={"Accept-Encoding": "gzip"})
            reply = conn.getresponse()
            head = {k.lower(): v for k, v in reply.getheaders()}
            received, last = 0, b""
            while True:
                chunk = reply.read(1 << 20)
                if not chunk:
                    break
                received += len(chunk)
                last = (last + chunk)[-5:]
            conn.close()
            self.assertEqual((reply.status, received, last), (200, size, b"tail!"))
            self.assertNotIn("content-encoding", head)
            status, _, body = self.service.get("/big.data", headers={"If-None-Match": head["etag"]})
            self.assertEqual((status, body), (304, b""))
        finally:
            os.unlink(big)


class StartUpTest(unittest.TestCase):
    def run_binary(self, *args):
        return subprocess.run([BINARY, "--port", "0", *args], capture_output=True, text=True,
                              timeout=20, stdin=subprocess.DEVNULL)

    def test_bad_site_folders_tls_files_and_hosts_stop_start_up_in_one_line(self):
        folder = tempfile.mkdtemp()
        try:
            a_file = os.path.join(folder, "file.txt")
            with open(a_file, "w") as f:
                f.write("not a certificate\n")
            cases = [
                ("a missing site", ["--web-root", os.path.join(folder, "none")], 1,
                 "cannot serve the site's folder"),
                ("a file as the site", ["--web-root", a_file], 1, "not a folder"),
                ("a missing certificate", ["--tls", os.path.join(folder, "none"), a_file], 2,
                 "cannot read the certificate"),
                ("a folder as the key", ["--tls", a_file, folder], 2, "a folder, not a file"),
                ("one file for --tls", ["--tls", a_file], 2, "--tls needs"),
                ("no certificate in the file", ["--tls", a_file, a_file], 1, "certificate"),
                ("a name for --host", ["--host", "localhost"], 1, "--host needs an IPv4 address"),
                ("an address of no interface", ["--host", "192.0.2.1"], 1, "cannot listen"),
            ]
            for what, args, code, message in cases:
                with self.subTest(what):
                    run = self.run_binary(*args)
                    self.assertEqual(run.returncode, code, run.stderr)
                    self.assertIn(message, run.stderr)
                    self.assertEqual(run.stdout, "")
        finally:
            shutil.rmtree(folder)

    def test_listens_on_the_address_it_is_given(self):
        service = Service("--host", "127.0.0.2")
        try:
            self.assertEqual((service.scheme, service.host), ("http", "127.0.0.2"))
            self.assertEqual(service.get(API)[0], 200)
            with open("/proc/net/tcp") as f:
                local = [row.split()[1] for row in list(f)[1:] if row.split()[3] == "0A"]
            self.assertIn("0200007F:%04X" % service.port, local)
            self.assertNotIn("0100007F:%04X" % service.port, local)
        finally:
            assert_stopped_cleanly(service)


class TlsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.site, cls.files = make_site(cls.folder)
        cls.certs = os.path.join(cls.folder, "cert")
        subprocess.run([os.path.join(TOP, "scripts", "make-cert.sh"), "127.0.0.1", cls.certs],
                       check=True, capture_output=True, timeout=60)
        cls.service = Service("--web-root", cls.site, "--tls",
                              os.path.join(cls.certs, "cert.pem"), os.path.join(cls.certs, "key.pem"))

    @classmethod
    def tearDownClass(cls):
        assert_stopped_cleanly(cls.service)
        shutil.rmtree(cls.folder)

    def curl(self, *args):
        return subprocess.run(["curl", "--silent", "--show-error", "--max-time", "10", *args],
                              capture_output=True, timeout=30)

    def test_the_site_and_the_api_over_https_with_the_made_authority(self):
        self.assertEqual(self.service.scheme, "https")
        base = "https://127.0.0.1:%d" % self.service.port
        ca = os.path.join(self.certs, "ca.pem")
        for path, expected in (("/", self.files["index.html"]), ("/respirello.js",
                                                                 self.files["respirello.js"])):
            with self.subTest(path):
                run = self.curl("--cacert", ca, "--compressed", base + path)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, expected)
        run = self.curl("--cacert", ca, "--resolve", "localhost:%d:127.0.0.1" % self.service.port,
                        "https://localhost:%d%s" % (self.service.port, API))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(b'"success":true', run.stdout)

    def test_without_the_authority_or_over_plain_http_no_page_is_given(self):
        run = self.curl("https://127.0.0.1:%d/" % self.service.port)
        self.assertEqual(run.returncode, 60, run.stderr)  # the peer's certificate is not trusted
        run = self.curl("http://127.0.0.1:%d/" % self.service.port)
        self.assertNotEqual(run.returncode, 0)
        self.assertNotIn(b"doctype", run.stdout)
        # Bytes that are no TLS greeting end the connection; they hold nothing open.
        import socket
        with socket.create_connection(("127.0.0.1", self.service.port), timeout=10) as sock:
            sock.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n" + b"\0" * 64)
            try:
                while sock.recv(65536):
                    pass
            except ConnectionResetError:
                pass
        # The service still answers a trusting client afterwards.
        context = ssl.create_default_context(cafile=os.path.join(self.certs, "ca.pem"))
        self.assertEqual(self.service.get("/", context=context)[0], 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
