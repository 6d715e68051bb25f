#!/usr/bin/python3
"""scripts/keep_log.sh, the pollen service's log under scripts/run.sh: one file that never grows
past its bound, holding the latest lines whole."""
import os
import subprocess
import tempfile
import unittest

KEEP_LOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                        "keep_log.sh")


def keep(lines, limit, before=None):
    with tempfile.TemporaryDirectory() as root:
        log = os.path.join(root, "service.log")
        if before is not None:
            with open(log, "w") as f:
                f.write(before)
        text = "".join(line + "\n" for line in lines)
        subprocess.run(["bash", KEEP_LOG, log, str(limit)], input=text.encode(), check=True)
        with open(log, "rb") as f:
            kept = f.read().decode()
        return kept, sorted(os.listdir(root))


class KeepLog(unittest.TestCase):
    def test_within_the_bound_every_line_is_kept(self):
        lines = [f"GET /floravento/service {i}" for i in range(20)]
        kept, files = keep(lines, 4096, before="a previous run's lines\n")
        self.assertEqual(kept.splitlines(), lines)  # the earlier run's lines are gone
        self.assertEqual(files, ["service.log"])

    def test_past_the_bound_the_latest_whole_lines_stay(self):
        cases = [
            # (lines, limit)
            ([f"access line {i:05d} ".ljust(70, "x") for i in range(5000)], 20000),
            ([f"è già {i} €" for i in range(3000)], 1000),  # bytes, not characters, count
            (["x" * 300] * 50, 1000),
        ]
        for lines, limit in cases:
            with self.subTest(line=lines[0], limit=limit):
                kept, files = keep(lines, limit)
                self.assertLessEqual(len(kept.encode()), limit)
                self.assertEqual(files, ["service.log"])
                rows = kept.splitlines()
                self.assertGreater(len(rows), 0)
                self.assertEqual(rows, lines[len(lines) - len(rows):])


if __name__ == "__main__":
    unittest.main()
