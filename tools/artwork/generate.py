#!/usr/bin/env python3
"""Respirello artwork generator.

Draws every picture and sound that the screens of Respirello use, at build
time, from small readable sources next to this file:

  content/*.md            the Italian texts of the long pages (light Markdown, see below)
  content/*.txt           the short texts: covers, buttons, captions, questions ("chiave: testo")
  art.toml                colours, type styles and layout

The drawing lives in the package art/ beside this file (one module per concern;
art/pictures/ holds one module per family of pictures); this file only starts it.

Usage:
  /usr/bin/python3 tools/artwork/generate.py --out DIR [--only NAME...]

Every picture is drawn at 1x (its size in content units, in pixels), at 2x (written
twice, with the suffixes "@2" and "@2x") and at 4x ("@4x"; pictures taller than
4096 pixels at 4x have none). Each variant is drawn at its own resolution.
Sounds are synthesised here: three short MP3 effects (encoded with lame) and the
notification chime alarm.caf (16-bit PCM in a Core Audio Format file).

Markup of content/*.md:
  # Title                the page title
  ## Heading {icon}      starts a section (a card); {icon} names its icon
  Plain lines            paragraphs, separated by blank lines
  - item                 a bullet; "- {verde} item" colours its dot
  1. Title               a numbered item; its indented lines are its text
  **bold**               bold words
  ---                    what follows closes the page
  <!-- note -->          ignored

The generator refuses to write a picture whose texts leave the rows the app keeps
readable (text_zone in art.toml) or get cut at the picture's edges: after a text
grows, it stops with a message naming the picture and the text.
"""


from __future__ import annotations

import sys

sys.dont_write_bytecode = True     # keep the source tree free of __pycache__

from art.main import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
