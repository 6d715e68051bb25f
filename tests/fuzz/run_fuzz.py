#!/usr/bin/env python3
"""Runs one libFuzzer harness from its seed corpus and says what it found.

Every input of the seed corpus (which keeps every input that once broke the harness) runs first;
then the fuzzer mutates for the time or the number of runs given. New inputs go to a work folder,
never into the repository. A crash, a leak, a time-out or a sanitizer report fails the run and
names the input that caused it, to be added to the corpus with the fix.

    run_fuzz.py --harness BIN --corpus DIR --work DIR (--seconds N | --runs N) [--dict FILE]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--harness", required=True)
    ap.add_argument("--corpus", required=True, help="the seed corpus (read only)")
    ap.add_argument("--work", required=True, help="a folder for new inputs and crash files")
    ap.add_argument("--seconds", type=int, default=0)
    ap.add_argument("--runs", type=int, default=0)
    ap.add_argument("--dict")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-len", type=int, default=8192)
    ap.add_argument("--keep", action="store_true", help="keep the work folder's inputs")
    args = ap.parse_args()
    if not args.seconds and not args.runs:
        ap.error("give --seconds or --runs")
    if not os.path.isdir(args.corpus) or not os.listdir(args.corpus):
        print(f"no seed corpus in {args.corpus}")
        return 1

    grown = os.path.join(args.work, "corpus")
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(grown, exist_ok=True)
    cmd = [args.harness, f"-seed={args.seed}", "-timeout=10", "-rss_limit_mb=2048",
           f"-max_len={args.max_len}", "-print_final_stats=1",
           f"-artifact_prefix={args.work}/"]
    if args.seconds:
        cmd.append(f"-max_total_time={args.seconds}")
    if args.runs:
        cmd.append(f"-runs={args.runs}")
    if args.dict:
        cmd.append(f"-dict={args.dict}")
    cmd += [grown, args.corpus]
    env = dict(os.environ)
    # libFuzzer keeps its own crash files: a sanitizer's report must end the run as a crash.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":abort_on_error=1:detect_leaks=1"
    env["UBSAN_OPTIONS"] = env.get("UBSAN_OPTIONS", "") + ":halt_on_error=1:print_stacktrace=1"
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                          text=True, errors="replace")
    out = proc.stdout
    done = [l for l in out.splitlines() if re.match(r"#\d+\s+DONE", l)]
    stats = [l for l in out.splitlines() if l.startswith("stat::")]
    name = os.path.basename(args.harness)
    if proc.returncode != 0 or not done:
        print(out[-20000:])
        found = [f for f in os.listdir(args.work) if re.match(r"(crash|leak|timeout|oom|slow-unit)-", f)]
        for f in found:
            print(f"{name}: the input that broke it: {os.path.join(args.work, f)} "
                  f"(fix the cause, then copy it into {args.corpus}/)")
        print(f"{name}: FAILED (status {proc.returncode})")
        return 1
    print(f"{name}: {done[-1]}")
    for l in stats:
        print(f"{name}: {l}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
