#!/usr/bin/python3
"""The site's build scripts: scripts/make-cert.sh (the pair for serving HTTPS on a LAN address,
signed by a local authority kept between runs) and web/build_id.cmake (the site's build id, which
the service worker compares at each visit: it changes with any file of the site and only then).

usage: test_site_scripts.py"""
import json
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAKE_CERT = os.path.join(TOP, "scripts", "make-cert.sh")
BUILD_ID = os.path.join(TOP, "web", "build_id.cmake")


def openssl(*args):
    return subprocess.run(["openssl", *args], capture_output=True, text=True, check=True).stdout


class MakeCert(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def make(self, *args):
        return subprocess.run([MAKE_CERT, *args], capture_output=True, text=True, timeout=60)

    def test_a_server_pair_for_the_address_signed_by_a_kept_authority(self):
        cases = [("192.168.1.20", "IP Address:192.168.1.20"), ("phone-lan.local", "DNS:phone-lan.local")]
        authority = None
        for addr, san in cases:
            with self.subTest(addr):
                run = self.make(addr, self.folder)
                self.assertEqual(run.returncode, 0, run.stderr)
                cert = os.path.join(self.folder, "cert.pem")
                ca = os.path.join(self.folder, "ca.pem")
                text = openssl("x509", "-in", cert, "-noout", "-text")
                self.assertIn(san, text)
                self.assertIn("DNS:localhost", text)
                self.assertIn("IP Address:127.0.0.1", text)
                self.assertIn("TLS Web Server Authentication", text)
                self.assertIn("CA:FALSE", text)
                verified = subprocess.run(["openssl", "verify", "-CAfile", ca, cert],
                                          capture_output=True, text=True)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                # The key is the certificate's, and readable by its owner alone.
                key = os.path.join(self.folder, "key.pem")
                self.assertEqual(openssl("pkey", "-in", key, "-pubout"),
                                 openssl("x509", "-in", cert, "-noout", "-pubkey"))
                self.assertEqual(stat.S_IMODE(os.stat(key).st_mode), 0o600)
                with open(ca) as f:
                    kept = f.read()
                if authority is None:
                    authority = kept
                self.assertEqual(kept, authority)  # made once, so a phone trusts it once

    def test_a_bad_address_or_usage_makes_nothing(self):
        for args in (["192.168.1.20; rm -rf /", self.folder], ["-h"], [],
                     ["a", self.folder, "extra"], ["under_score", self.folder]):
            with self.subTest(args):
                run = self.make(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(os.listdir(self.folder), [])


class BuildId(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.site, "icons"))
        self.write("index.html", "<!doctype html>")
        self.write("respirello.wasm", "\0asm")
        self.write("icons/icon-192.png", "png")

    def tearDown(self):
        shutil.rmtree(self.site)

    def write(self, name, text):
        with open(os.path.join(self.site, name), "w") as f:
            f.write(text)

    def build_id(self):
        subprocess.run(["cmake", "-DSITE=" + self.site, "-P", BUILD_ID], check=True,
                       capture_output=True, timeout=60)
        path = os.path.join(self.site, "build-id.json")
        with open(path) as f:
            return json.load(f)["build"], os.stat(path).st_mtime_ns

    def test_changes_with_any_file_and_only_then(self):
        first, written = self.build_id()
        self.assertRegex(first, r"^[0-9a-f]{20}$")
        os.utime(os.path.join(self.site, "build-id.json"), ns=(1, 1))
        again, rewritten = self.build_id()
        self.assertEqual((again, rewritten), (first, 1))  # unchanged: not even rewritten

        seen = {first}
        for change in (lambda: self.write("respirello.wasm", "\0asm2"),
                       lambda: self.write("icons/icon-192.png", "PNG"),
                       lambda: self.write("respirello.data", ""),
                       lambda: os.rename(os.path.join(self.site, "respirello.data"),
                                         os.path.join(self.site, "other.data"))):
            change()
            now, _ = self.build_id()
            self.assertNotIn(now, seen)
            seen.add(now)


if __name__ == "__main__":
    unittest.main(verbosity=2)
