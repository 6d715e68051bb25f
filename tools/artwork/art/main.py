"""Command line of the generator: loads the sources, draws every requested picture at
each of its resolutions and the sounds, in parallel worker processes."""

from __future__ import annotations

import argparse
import concurrent.futures
import multiprocessing
import os
import sys
import time
from pathlib import Path

from . import config
from .catalogue import catalogue, render, scales_of
from .config import ArtError
from .pictures.app_icon import write_web_icons
from .sounds import SOUNDS, make_sound

HERE = Path(__file__).resolve().parent.parent


def _init_worker(root, font_dir):
    config.use(root, font_dir)

def _render_task(name, scale, out):
    pic = next(p for p in catalogue() if p.name == name)
    return render(pic, scale, out)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Draws the Respirello pictures and sounds.")
    parser.add_argument("--out", required=True, type=Path, help="directory to write the assets into")
    parser.add_argument("--fonts", help="directory of the DejaVu fonts (default: art.toml)")
    parser.add_argument("--sources", type=Path, default=HERE,
                        help="directory holding art.toml and content/ (default: beside this file)")
    parser.add_argument("--lame", default="lame", help="the lame MP3 encoder")
    parser.add_argument("--only", nargs="*", help="draw only these pictures (by base name)")
    parser.add_argument("--web-sounds", action="store_true",
                        help="also write each CAF sound as a WAV beside it, for the web build")
    parser.add_argument("--web-icons", type=Path, metavar="DIR",
                        help="also write the web app's icons (its manifest names them) into DIR")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args(argv)

    started = time.monotonic()
    try:
        config.use(args.sources, args.fonts)
        pictures = catalogue()
        if args.only:
            unknown = set(args.only) - {p.name for p in pictures} - set(SOUNDS)
            if unknown:
                raise ArtError(f"unknown names: {', '.join(sorted(unknown))}")
        args.out.mkdir(parents=True, exist_ok=True)
        # the biggest pictures first, so the workers finish together
        tasks = sorted(((p, s) for p in pictures if not args.only or p.name in args.only
                        for s in scales_of(p)), key=lambda t: -t[0].size[0] * t[0].size[1] * t[1] ** 2)
        sounds = [n for n in SOUNDS if not args.only or n in args.only]
        written = []
        if args.jobs > 1 and len(tasks) > 1:
            ctx = multiprocessing.get_context("fork")
            with concurrent.futures.ProcessPoolExecutor(
                    args.jobs, mp_context=ctx, initializer=_init_worker,
                    initargs=(args.sources, args.fonts)) as pool:
                futures = [pool.submit(make_sound, n, args.out, args.lame, args.web_sounds)
                           for n in sounds]
                futures += [pool.submit(_render_task, p.name, s, args.out) for p, s in tasks]
                for fut in futures:
                    written += fut.result()
        else:
            for p, s in tasks:
                written += render(p, s, args.out)
            for n in sounds:
                written += make_sound(n, args.out, args.lame, args.web_sounds)
        if args.web_icons:
            written += write_web_icons(args.web_icons)
    except ArtError as e:
        print(f"generate.py: error: {e}", file=sys.stderr)
        return 1
    print(f"artwork: {len(written)} files in {args.out} ({time.monotonic() - started:.1f} s)")
    return 0


