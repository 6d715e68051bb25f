#!/usr/bin/env python3
"""Respirello artwork generator.

Draws every picture and sound that the first screens of Respirello use, at build
time, from small readable sources next to this file:

  content/*.md            the Italian texts of the long pages (light Markdown, see below)
  content/etichette.txt   the short texts: covers, buttons, captions ("chiave: testo")
  art.toml                colours, type styles and layout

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

import argparse
import array
import concurrent.futures
import functools
import math
import multiprocessing
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import tomllib
import wave
from dataclasses import dataclass, field
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = Path(__file__).resolve().parent
SCALES = (1, 2, 4)          # the resolutions every picture may be drawn at
CAP = 0.73                  # cap height of DejaVu Sans, in em


class ArtError(Exception):
    """A problem in the sources that stops the build, with a message for the author."""


# =============================================================================
# Configuration: colours, styles and the texts
# =============================================================================

@dataclass(frozen=True)
class Style:
    face: str
    size: float
    line: float
    colour: tuple
    strong: tuple
    alpha: float = 1.0
    tracking: float = 0.0


@dataclass
class Block:
    kind: str               # "para", "bullet" or "item"
    text: str
    mark: str = ""          # colour of a bullet's dot, or number of an item
    body: str = ""          # text of a numbered item


@dataclass
class Section:
    heading: str
    icon: str
    blocks: list = field(default_factory=list)


@dataclass
class Document:
    title: str = ""
    intro: list = field(default_factory=list)
    sections: list = field(default_factory=list)
    closing: list = field(default_factory=list)


class Config:
    """art.toml with its colours resolved, plus the parsed texts of content/."""

    def __init__(self, root: Path, font_dir: str | None):
        with open(root / "art.toml", "rb") as f:
            self.raw = tomllib.load(f)
        self.colours = {k: hex_colour(v) for k, v in self.raw["colours"].items()}
        fonts = self.raw["fonts"]
        directory = Path(font_dir or fonts["dir"])
        self.faces = {"regular": directory / fonts["regular"], "bold": directory / fonts["bold"]}
        for face, path in self.faces.items():
            if not path.is_file():
                raise ArtError(f"font '{face}' not found: {path}")
        self.styles = {name: self._style(name, entry) for name, entry in self.raw["styles"].items()}
        self.labels = read_labels(root / "content" / "etichette.txt")
        self.docs = {p.stem: read_document(p) for p in sorted((root / "content").glob("*.md"))}

    def colour(self, value) -> tuple:
        """A colour given by name or as "#RRGGBB", as an RGBA tuple."""
        if isinstance(value, (tuple, list)) and not isinstance(value, str):
            return tuple(value)
        if value in self.colours:
            return self.colours[value]
        if isinstance(value, str) and value.startswith("#"):
            return hex_colour(value)
        raise ArtError(f"art.toml: unknown colour '{value}'")

    def mark(self, name) -> tuple:
        """The colour of a mark named in the texts ("- {verde} ...")."""
        marks = self.raw.get("marks", {})
        if name not in marks:
            raise ArtError(f"content: unknown mark '{{{name}}}' (art.toml [marks] has: {', '.join(marks)})")
        return self.colour(marks[name])

    def colour_list(self, values) -> list:
        return [self.colour(v) for v in values]

    def _style(self, name, entry) -> Style:
        colour = self.colour(entry.get("colour", "ink"))
        return Style(face=entry.get("face", "regular"), size=float(entry["size"]),
                     line=float(entry["line"]), colour=colour,
                     strong=self.colour(entry["strong"]) if "strong" in entry else colour,
                     alpha=float(entry.get("alpha", 1.0)), tracking=float(entry.get("tracking", 0.0)))

    def label(self, key) -> str:
        if key not in self.labels:
            raise ArtError(f"content/etichette.txt: no text for '{key}'")
        return self.labels[key]

    def doc(self, name) -> Document:
        if name not in self.docs:
            raise ArtError(f"content/{name}.md is missing")
        return self.docs[name]


def hex_colour(text: str) -> tuple:
    text = text.lstrip("#")
    if len(text) != 6:
        raise ArtError(f"art.toml: '{text}' is not a #RRGGBB colour")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), 255)


def typographic(text: str) -> str:
    """Typewriter apostrophes of the sources become typographic ones."""
    return text.replace("'", "\u2019")


def read_labels(path: Path) -> dict:
    labels = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        key, sep, value = line.partition(":")
        if not sep or not value.strip():
            raise ArtError(f"{path.name}:{number}: expected 'chiave: testo'")
        labels[key.strip()] = typographic(value.strip())
    return labels


_ATTR = re.compile(r"^(.*?)\s*\{([\w-]+)\}\s*$")
_BULLET = re.compile(r"^-\s+(?:\{([\w-]+)\}\s*)?(.*)$")
_ITEM = re.compile(r"^(\d+)\.\s+(.*)$")


def read_document(path: Path) -> Document:
    text = re.sub(r"<!--.*?-->", "", path.read_text(encoding="utf-8"), flags=re.S)
    doc = Document()
    target = doc.intro
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line:
            current = None
            continue
        line = typographic(line)
        if raw.startswith("# "):
            doc.title, current = line[2:].strip(), None
        elif raw.startswith("## "):
            m = _ATTR.match(line[3:].strip())
            heading, icon = (m.group(1), m.group(2)) if m else (line[3:].strip(), "")
            doc.sections.append(Section(heading, icon))
            target, current = doc.sections[-1].blocks, None
        elif line == "---":
            target, current = doc.closing, None
        elif m := _BULLET.match(line):
            current = Block("bullet", m.group(2), m.group(1) or "")
            target.append(current)
        elif (m := _ITEM.match(line)) and not raw[0].isspace():
            current = Block("item", m.group(2), m.group(1))
            target.append(current)
        elif current is not None and current.kind == "item":
            current.body = f"{current.body} {line}".strip()
        elif current is not None:
            current.text = f"{current.text} {line}"
        else:
            current = Block("para", line)
            target.append(current)
    return doc


# =============================================================================
# Type: fonts, measuring and wrapping
# =============================================================================
# Layout is done once, in content units, and is the same at every scale: a text is
# measured at each resolution it may be drawn at and the widest measure counts, so
# the lines break at the same words in every variant and fit in all of them.

CFG: Config = None          # set by main(), read by the drawing code


def px_size(size: float, s: int) -> int:
    return max(1, math.floor(size * s + 0.5))


@functools.lru_cache(maxsize=None)
def font(face: str, px: int) -> ImageFont.FreeTypeFont:
    return ImageFont.truetype(str(CFG.faces[face]), max(1, px), layout_engine=ImageFont.Layout.BASIC)


@functools.lru_cache(maxsize=None)
def text_width(face: str, size: float, text: str, tracking: float = 0.0) -> float:
    if tracking:
        return sum(text_width(face, size, ch) for ch in text) + tracking * (len(text) - 1)
    return max(font(face, px_size(size, s)).getlength(text) / s for s in SCALES)


@functools.lru_cache(maxsize=None)
def drawn_width(face: str, size: float, text: str, s: int, tracking: float = 0.0) -> float:
    """Width of a text as drawn at scale s (positions runs within a line)."""
    if tracking:
        return sum(drawn_width(face, size, ch, s) for ch in text) + tracking * (len(text) - 1)
    return font(face, px_size(size, s)).getlength(text) / s


def runs_of(text: str) -> list:
    """'a **b** c' -> [('a ', False), ('b', True), (' c', False)]."""
    parts = text.split("**")
    if len(parts) % 2 == 0:
        raise ArtError(f"unbalanced ** in: {text}")
    return [(p, i % 2 == 1) for i, p in enumerate(parts) if p]


def face_of(st: Style, bold: bool) -> str:
    return "bold" if bold else st.face


def words_of(runs) -> list:
    """Words (lists of styled pieces) of a run list; lines break only at spaces."""
    words = [[]]
    for text, bold in runs:
        for i, piece in enumerate(text.split(" ")):
            if i:
                words.append([])
            if piece:
                words[-1].append((piece, bold))
    return [w for w in words if w]


def word_width(st: Style, word) -> float:
    return sum(text_width(face_of(st, b), st.size, t) for t, b in word)


def wrap(runs, st: Style, width: float) -> list:
    space = text_width(st.face, st.size, " ")
    lines, line, used = [], [], 0.0
    for word in words_of(runs):
        w = word_width(st, word)
        if line and used + space + w > width:
            lines.append(line)
            line, used = [], 0.0
        used += (space if line else 0.0) + w
        line.append(word)
    if line:
        lines.append(line)
    return lines


def wrap_balanced(runs, st: Style, width: float) -> list:
    """Same number of lines as a plain wrap, but with lines of even length (titles)."""
    best = wrap(runs, st, width)
    w = width
    while w > 20:
        w -= 2
        trial = wrap(runs, st, w)
        if len(trial) != len(best):
            break
        best = trial
    return best


def segments(line) -> list:
    """A wrapped line as runs of one style each, spaces included."""
    pieces = []
    for i, word in enumerate(line):
        if i:
            pieces.append((" ", pieces[-1][1]))
        pieces.extend(word)
    merged = []
    for text, bold in pieces:
        if merged and merged[-1][1] == bold:
            merged[-1] = (merged[-1][0] + text, bold)
        else:
            merged.append((text, bold))
    return merged


def line_width(st: Style, line) -> float:
    return sum(text_width(face_of(st, b), st.size, t, st.tracking) for t, b in segments(line))


def baseline_in(st: Style, top: float) -> float:
    """Baseline that centres the capitals of one line of st in its line pitch."""
    return top + (st.line + st.size * CAP) / 2


def paragraph(cv, text_or_runs, st: Style, x, top, width, align="left", balanced=False,
              colour=None) -> float:
    """Wraps and (when cv is given) draws a paragraph; returns its bottom.

    With cv None it only measures, so layouts can be planned before drawing."""
    runs = runs_of(text_or_runs) if isinstance(text_or_runs, str) else text_or_runs
    lines = (wrap_balanced if balanced else wrap)(runs, st, width)
    for i, line in enumerate(lines):
        if cv is None:
            continue
        segs = segments(line)
        w = sum(drawn_width(face_of(st, b), st.size, t, cv.s, st.tracking) for t, b in segs)
        lx = x + {"left": 0.0, "centre": (width - w) / 2, "right": width - w}[align]
        base = baseline_in(st, top + i * st.line)
        for text, bold in segs:
            col = colour or (st.strong if bold else st.colour)
            cv.text(lx, base, text, face_of(st, bold), st.size, col, st.alpha, st.tracking)
            lx += drawn_width(face_of(st, bold), st.size, text, cv.s, st.tracking)
    return top + len(lines) * st.line


def fit_style(st: Style, text: str, width: float, smallest=8.0) -> Style:
    """st, made smaller if a one-line label would not fit in width."""
    while st.size > smallest and line_width(st, [[(w, False)] for w in text.split()]) > width:
        st = Style(st.face, st.size - 0.5, st.line, st.colour, st.strong, st.alpha, st.tracking)
    return st


# =============================================================================
# Canvas: drawing in content units at one scale
# =============================================================================

def composite(dst: Image.Image, src: Image.Image, x: int, y: int):
    """Alpha-composites src onto dst at (x, y), clipping at dst's edges."""
    if x < 0 or y < 0:
        src = src.crop((max(0, -x), max(0, -y), src.width, src.height))
        x, y = max(0, x), max(0, y)
    if x >= dst.width or y >= dst.height or src.width == 0 or src.height == 0:
        return
    if x + src.width > dst.width or y + src.height > dst.height:
        src = src.crop((0, 0, min(src.width, dst.width - x), min(src.height, dst.height - y)))
    dst.alpha_composite(src, (x, y))


def soft(mask: Image.Image, radius: float) -> Image.Image:
    """Gaussian blur; wide blurs run on a reduced copy, which looks the same and is quicker."""
    f = max(1, min(8, int(radius / 4)))
    if f == 1:
        return mask.filter(ImageFilter.GaussianBlur(radius))
    small = mask.reduce(f).filter(ImageFilter.GaussianBlur(radius / f))
    return small.resize(mask.size, Image.BILINEAR)


def mix(a, b, t) -> tuple:
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def gradient_image(size, stops) -> Image.Image:
    """A vertical gradient through evenly spaced colour stops."""
    w, h = size
    n = len(stops) - 1
    rows = bytearray()
    for y in range(h):
        t = (y + 0.5) / h if h else 0.0
        i = min(int(t * n), n - 1) if n else 0
        c = mix(stops[i], stops[min(i + 1, n)], t * n - i) if n else stops[0]
        rows += bytes(c)
    column = Image.frombytes("RGBA", (1, h), bytes(rows))
    return column.resize((w, h), Image.NEAREST)


class Canvas:
    def __init__(self, name, w, h, s, background=None):
        self.name, self.w, self.h, self.s = name, w, h, s
        self.im = Image.new("RGBA", (round(w * s), round(h * s)), background or (0, 0, 0, 0))
        self.texts = []     # (x0, y0, x1, y1, text) of every text drawn, in units

    def px(self, v) -> int:
        return round(v * self.s)

    def gradient(self, box, stops, alpha=1.0):
        x0, y0, x1, y1 = (self.px(v) for v in box)
        if x1 <= x0 or y1 <= y0:
            return
        g = gradient_image((x1 - x0, y1 - y0), stops)
        if alpha < 1.0:
            g.putalpha(g.getchannel("A").point(lambda v: round(v * alpha)))
        composite(self.im, g, x0, y0)

    def shape(self, box, mode="L") -> "Shape":
        return Shape(self, box, mode)

    def shadow(self, box, radius, blur, dy=0.0, alpha=0.3, colour=(0, 0, 0, 255), ellipse=False):
        """A soft blurred shadow (or glow) of a rounded box."""
        s = self.s
        pad = blur * 2.5
        ox, oy = math.floor((box[0] - pad) * s), math.floor((box[1] - pad + dy) * s)
        w = math.ceil((box[2] + pad) * s) - ox
        h = math.ceil((box[3] + pad + dy) * s) - oy
        mask = Image.new("L", (w, h), 0)
        d = ImageDraw.Draw(mask)
        inner = [box[0] * s - ox, (box[1] + dy) * s - oy, box[2] * s - ox, (box[3] + dy) * s - oy]
        if ellipse:
            d.ellipse(inner, fill=round(255 * alpha))
        else:
            d.rounded_rectangle(inner, radius=radius * s, fill=round(255 * alpha))
        mask = soft(mask, blur * s)
        layer = Image.new("RGBA", (w, h), colour[:3] + (0,))
        layer.putalpha(mask)
        composite(self.im, layer, ox, oy)

    def text(self, x, baseline, text, face, size, colour, alpha=1.0, tracking=0.0):
        """One run of text with its left end at x on the baseline."""
        if tracking:
            for ch in text:
                self.text(x, baseline, ch, face, size, colour, alpha)
                x += drawn_width(face, size, ch, self.s) + tracking
            return
        f = font(face, px_size(size, self.s))
        px, py = self.px(x), self.px(baseline)
        l, t, r, b = f.getbbox(text, anchor="ls")
        if r <= l:
            return
        mask = Image.new("L", (r - l + 2, b - t + 2), 0)
        ImageDraw.Draw(mask).text((1 - l, 1 - t), text, font=f, fill=255, anchor="ls")
        a = colour[3] * alpha / 255
        if a < 1.0:
            mask = mask.point(lambda v: round(v * a))
        layer = Image.new("RGBA", mask.size, colour[:3] + (0,))
        layer.putalpha(mask)
        composite(self.im, layer, px + l - 1, py + t - 1)
        s = self.s
        self.texts.append(((px + l) / s, (py + t) / s, (px + r) / s, (py + b) / s, text))

    def check_texts(self, zone):
        """Every text inside the picture and within the rows the app keeps readable."""
        top, bottom = zone if zone else (0, self.h)
        slack = 1.0 / self.s
        for x0, y0, x1, y1, text in self.texts:
            where = None
            if x0 < -slack or x1 > self.w + slack:
                where = f"spans x {x0:.0f}..{x1:.0f}, outside 0..{self.w}"
            elif y0 < top - slack or y1 > bottom + slack:
                where = f"spans rows {y0:.0f}..{y1:.0f}, outside {top}..{bottom}"
            if where:
                raise ArtError(f"{self.name} at {self.s}x: the text '{text}' {where}; "
                               "shorten the text or change the layout in art.toml")


class Shape:
    """Antialiased vector drawing over a patch of the canvas, in content units.

    Drawn finer (ss times) and then reduced. mode "L" draws a coverage mask that
    commit() fills with a colour or a gradient (ink 255 draws, 0 cuts out); mode
    "RGBA" draws opaque colours directly, painter style."""

    def __init__(self, cv: Canvas, box, mode="L"):
        s = cv.s
        self.cv, self.mode = cv, mode
        self.ss = 4 if s < 2 else 2
        self.x0, self.y0 = math.floor(box[0] * s), math.floor(box[1] * s)
        w = max(1, math.ceil(box[2] * s) - self.x0)
        h = max(1, math.ceil(box[3] * s) - self.y0)
        self.size = (w, h)
        self.im = Image.new(mode, (w * self.ss, h * self.ss), 0 if mode == "L" else (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)
        self.k = s * self.ss

    def p(self, x, y) -> tuple:
        s = self.cv.s
        return ((x * s - self.x0) * self.ss, (y * s - self.y0) * self.ss)

    def ink(self, c):
        """Masks take a coverage (255 draws, 0 cuts out); RGBA shapes take a colour."""
        if self.mode == "L":
            return 255 if c is None else int(c)
        return tuple(c)

    def w(self, width) -> int:
        return max(1, round(width * self.k))

    def ellipse(self, box, fill=None, outline=None, width=0.0):
        if outline is not None:
            h = width / 2
            self.d.ellipse(self.p(box[0] - h, box[1] - h) + self.p(box[2] + h, box[3] + h),
                           outline=self.ink(outline), width=self.w(width))
        if fill is not None:
            self.d.ellipse(self.p(box[0], box[1]) + self.p(box[2], box[3]), fill=self.ink(fill))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0.0):
        if outline is not None:
            self.ellipse((cx - r, cy - r, cx + r, cy + r), outline=outline, width=width)
        if fill is not None:
            self.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill)

    def rrect(self, box, r, fill=None, outline=None, width=0.0):
        if fill is not None:
            self.d.rounded_rectangle(self.p(box[0], box[1]) + self.p(box[2], box[3]),
                                     radius=r * self.k, fill=self.ink(fill))
        if outline is not None:
            h = width / 2
            self.d.rounded_rectangle(self.p(box[0] - h, box[1] - h) + self.p(box[2] + h, box[3] + h),
                                     radius=(r + h) * self.k, outline=self.ink(outline),
                                     width=self.w(width))

    def polygon(self, pts, fill=None):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=self.ink(fill))

    def pieslice(self, cx, cy, r, a0, a1, fill=None):
        self.d.pieslice(self.p(cx - r, cy - r) + self.p(cx + r, cy + r), a0, a1, fill=self.ink(fill))

    def line(self, pts, width, colour=None, caps=True):
        """A polyline with round joints (and round caps unless caps is False)."""
        ink, w = self.ink(colour), self.w(width)
        pp = [self.p(x, y) for x, y in pts]
        for a, b in zip(pp, pp[1:]):
            self.d.line([a, b], fill=ink, width=w)
        r = (w - 1) / 2
        ends = pp if caps else pp[1:-1]
        if w > 2:
            for x, y in ends:
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=ink)

    def arc(self, cx, cy, r, a0, a1, width, colour=None, r_end=None):
        """An arc (angles in degrees, clockwise on screen), optionally spiralling to r_end."""
        r_end = r if r_end is None else r_end
        n = max(8, int(abs(a1 - a0) / 4))
        pts = []
        for i in range(n + 1):
            t = i / n
            a = math.radians(a0 + (a1 - a0) * t)
            rr = r + (r_end - r) * t
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.line(pts, width, colour)

    def reduced(self) -> Image.Image:
        return self.im.resize(self.size, Image.BOX) if self.ss > 1 else self.im

    def commit(self, fill=None, alpha=1.0, stops=None):
        """Puts the shape on the canvas: a mask filled with a colour or gradient stops."""
        img = self.reduced()
        if self.mode == "L":
            if stops:
                layer = gradient_image(img.size, stops)
                mask = ImageChops.multiply(img, layer.getchannel("A"))
                layer.putalpha(mask if alpha >= 1.0 else mask.point(lambda v: round(v * alpha)))
            else:
                c = fill or (255, 255, 255, 255)
                layer = Image.new("RGBA", img.size, c[:3] + (0,))
                a = c[3] * alpha / 255
                layer.putalpha(img if a >= 1.0 else img.point(lambda v: round(v * a)))
        else:
            layer = img
            if alpha < 1.0:
                layer.putalpha(layer.getchannel("A").point(lambda v: round(v * alpha)))
        composite(self.cv.im, layer, self.x0, self.y0)


# =============================================================================
# Ornaments: icons, the mascot, backgrounds
# =============================================================================
# Icons are drawn on a 32 x 32 grid and scaled to any size; they are coverage masks,
# so one drawing serves every colour.

class Pen:
    """Draws on a Shape in the 32-unit grid of an icon centred at (cx, cy)."""

    def __init__(self, sh: Shape, cx, cy, size):
        self.sh, self.k = sh, size / 32
        self.ox, self.oy = cx - 16 * self.k, cy - 16 * self.k

    def P(self, x, y):
        return (self.ox + x * self.k, self.oy + y * self.k)

    def line(self, pts, w, ink=255):
        self.sh.line([self.P(x, y) for x, y in pts], w * self.k, ink)

    def circle(self, x, y, r, fill=None, w=0.0):
        cx, cy = self.P(x, y)
        if w:
            self.sh.circle(cx, cy, r * self.k, outline=fill if fill is not None else 255, width=w * self.k)
        else:
            self.sh.circle(cx, cy, r * self.k, fill=255 if fill is None else fill)

    def rrect(self, x0, y0, x1, y1, r, w=0.0, ink=255):
        box = self.P(x0, y0) + self.P(x1, y1)
        if w:
            self.sh.rrect(box, r * self.k, outline=ink, width=w * self.k)
        else:
            self.sh.rrect(box, r * self.k, fill=ink)

    def polygon(self, pts, ink=255):
        self.sh.polygon([self.P(x, y) for x, y in pts], ink)

    def pieslice(self, x, y, r, a0, a1, ink=255):
        cx, cy = self.P(x, y)
        self.sh.pieslice(cx, cy, r * self.k, a0, a1, ink)

    def arc(self, x, y, r, a0, a1, w, ink=255):
        cx, cy = self.P(x, y)
        self.sh.arc(cx, cy, r * self.k, a0, a1, w * self.k, ink)


def icon_info(p: Pen, bold):
    p.circle(16, 16, 12.5, w=2.3 * bold)
    p.circle(16, 10.2, 1.9 * bold)
    p.line([(16, 14.6), (16, 22.4)], 3.0 * bold)


def icon_autovaluta(p: Pen, bold):
    p.rrect(7.5, 6.5, 24.5, 28.5, 3, w=2.2 * bold)
    p.rrect(11.5, 3.5, 20.5, 9.0, 2)
    p.line([(11.5, 18.0), (15.0, 21.8), (21.0, 14.0)], 2.6 * bold)


def icon_rischio(p: Pen, bold):
    p.arc(16, 21, 11.5, 180, 360, 2.6 * bold)
    for a in (215, 270, 325):
        r = math.radians(a)
        p.line([(16 + 7.4 * math.cos(r), 21 + 7.4 * math.sin(r)),
                (16 + 8.9 * math.cos(r), 21 + 8.9 * math.sin(r))], 1.6 * bold)
    p.line([(16, 21), (22.4, 13.8)], 2.4 * bold)
    p.circle(16, 21, 2.7)
    p.line([(4.5, 25.5), (27.5, 25.5)], 2.0 * bold)


def icon_memo(p: Pen, bold):
    p.pieslice(9.2, 9.4, 4.6, 135, 315)
    p.pieslice(22.8, 9.4, 4.6, 225, 405)
    p.circle(16, 17.5, 12.2, fill=0)
    p.circle(16, 17.5, 9.6, w=2.2 * bold)
    p.line([(16, 17.5), (16, 12.2)], 2.1 * bold)
    p.line([(16, 17.5), (19.8, 19.6)], 2.1 * bold)
    p.line([(10.2, 25.2), (8.4, 28.0)], 2.0 * bold)
    p.line([(21.8, 25.2), (23.6, 28.0)], 2.0 * bold)


def icon_avviso(p: Pen, bold):
    p.line([(16, 5.5), (27.5, 26), (4.5, 26), (16, 5.5)], 2.4 * bold)
    p.line([(16, 12.5), (16, 19)], 2.8 * bold)
    p.circle(16, 22.6, 1.7 * bold)


def icon_telefono(p: Pen, bold):
    p.rrect(10, 4, 22, 28, 3, w=2.2 * bold)
    p.line([(14.5, 7.6), (17.5, 7.6)], 1.6 * bold)
    p.circle(16, 24.2, 1.5 * bold)


def icon_lucchetto(p: Pen, bold):
    p.arc(16, 13.5, 5.6, 180, 360, 2.6 * bold)
    p.line([(10.4, 13.5), (10.4, 15.5)], 2.6 * bold)
    p.line([(21.6, 13.5), (21.6, 15.5)], 2.6 * bold)
    p.rrect(7.5, 14.5, 24.5, 28, 3)
    p.circle(16, 20.2, 1.9, fill=0)
    p.line([(16, 20.5), (16, 24)], 1.8, ink=0)


def icon_polline(p: Pen, bold):
    for i in range(6):
        a = math.radians(i * 60 - 90)
        p.circle(16 + 6.6 * math.cos(a), 15 + 6.6 * math.sin(a), 4.1)
    p.circle(16, 15, 3.6, fill=0)
    p.circle(16, 15, 2.0)
    p.line([(16, 22), (16, 29)], 2.0 * bold)


def icon_campana(p: Pen, bold):
    pts = [(8.5, 22.5), (9.2, 14.5)]
    for i in range(13):
        a = math.radians(180 + i * 15)
        pts.append((16 + 6.8 * math.cos(a), 14.5 + 7.3 * math.sin(a)))
    pts += [(22.8, 14.5), (23.5, 22.5), (26.5, 25), (5.5, 25)]
    p.polygon(pts)
    p.circle(16, 27.3, 2.3)
    p.circle(16, 5.2, 1.7)


def icon_cestino(p: Pen, bold):
    p.line([(6.5, 9), (25.5, 9)], 2.4 * bold)
    p.rrect(12.5, 5, 19.5, 9, 1.2, w=1.8 * bold)
    p.line([(9, 11.5), (10.5, 27), (21.5, 27), (23, 11.5)], 2.2 * bold)
    for x0, x1 in ((13.2, 13.6), (16, 16), (18.8, 18.4)):
        p.line([(x0, 14.5), (x1, 23.5)], 1.6 * bold)


def icon_busta(p: Pen, bold):
    p.rrect(5, 8.5, 27, 24.5, 2.2, w=2.2 * bold)
    p.line([(6, 10), (16, 18), (26, 10)], 2.0 * bold)


def icon_consiglio(p: Pen, bold):
    p.rrect(4.5, 5.5, 27.5, 22.5, 5, w=2.2 * bold)
    p.polygon([(9, 21), (9, 28), (16, 21.5)])
    p.line([(16, 9.5), (16, 18.5)], 2.6 * bold)
    p.line([(11.5, 14), (20.5, 14)], 2.6 * bold)


def icon_scudo(p: Pen, bold):
    pts = [(16, 4), (26, 7.8), (25.4, 16.5), (21.5, 23.5), (16, 28), (10.5, 23.5), (6.6, 16.5), (6, 7.8)]
    p.line(pts + [pts[0]], 2.2 * bold)
    p.line([(11.5, 16), (14.8, 19.4), (20.8, 12.2)], 2.4 * bold)


ICONS = {
    "info": icon_info, "autovaluta": icon_autovaluta, "rischio": icon_rischio,
    "memo": icon_memo, "sveglia": icon_memo, "avviso": icon_avviso, "telefono": icon_telefono,
    "lucchetto": icon_lucchetto, "polline": icon_polline, "campana": icon_campana,
    "cestino": icon_cestino, "busta": icon_busta, "consiglio": icon_consiglio, "scudo": icon_scudo,
}


def draw_icon(cv: Canvas, name, cx, cy, size, colour, alpha=1.0, bold=1.0):
    if name not in ICONS:
        raise ArtError(f"{cv.name}: unknown icon '{name}' (known: {', '.join(sorted(ICONS))})")
    sh = cv.shape((cx - size / 2 - 1, cy - size / 2 - 1, cx + size / 2 + 1, cy + size / 2 + 1))
    ICONS[name](Pen(sh, cx, cy, size), bold)
    sh.commit(colour, alpha)


def icon_disc(cv: Canvas, name, cx, cy, d, stops, icon_colour=(255, 255, 255, 255), shadow=True):
    """An icon in white on a round gradient badge."""
    r = d / 2
    if shadow:
        cv.shadow((cx - r, cy - r, cx + r, cy + r), r, 2.0, dy=1.5, alpha=0.22, ellipse=True)
    sh = cv.shape((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    sh.circle(cx, cy, r, fill=255)
    sh.commit(stops=stops)
    draw_icon(cv, name, cx, cy, d * 0.62, icon_colour)


def swirl(sh: Shape, x0, y, x1, r, width, up=True, ink=255):
    """A breeze stroke: a line leftwards from x0 to x1 that curls up (or down) and back."""
    pts = [(x0, y), (x1, y)]
    n = 48
    sign = -1 if up else 1
    for i in range(1, n + 1):
        t = i / n
        a = math.radians(270 * t)           # turning from the leftward heading
        rr = r * (1 - 0.35 * t)
        # centre of the curl sits r above (or below) the end of the line
        ccx, ccy = x1, y + sign * r
        pts.append((ccx - rr * math.sin(a), ccy - sign * rr * math.cos(a)))
    sh.line(pts, width, ink)


def draw_mascot(cv: Canvas, cx, cy, size, tail=(255, 255, 255, 255), tail_alpha=0.85, glow=None,
                edge=None):
    """Brezzolina: a small round breeze-cloud with a friendly face and curly wind tails."""
    S = size
    bx = cx + 0.10 * S          # the body sits right of centre, the tails to its left
    if glow:
        cv.shadow((bx - 0.45 * S, cy - 0.42 * S, bx + 0.45 * S, cy + 0.40 * S), 0, 0.12 * S,
                  alpha=0.55, colour=glow, ellipse=True)
    tails = cv.shape((cx - 0.62 * S, cy - 0.42 * S, cx + 0.2 * S, cy + 0.42 * S))
    w = 0.042 * S
    swirl(tails, bx - 0.30 * S, cy - 0.09 * S, cx - 0.36 * S, 0.095 * S, w, up=True)
    swirl(tails, bx - 0.30 * S, cy + 0.17 * S, cx - 0.28 * S, 0.075 * S, w * 0.85, up=False)
    tails.line([(bx - 0.34 * S, cy + 0.04 * S), (cx - 0.54 * S, cy + 0.04 * S)], w * 0.8)
    tails.commit(tail, tail_alpha)

    cv.shadow((bx - 0.36 * S, cy + 0.22 * S, bx + 0.38 * S, cy + 0.34 * S), 0, 0.04 * S,
              alpha=0.18, ellipse=True)
    def silhouette(grow):
        sh = cv.shape((bx - 0.50 * S, cy - 0.46 * S, bx + 0.52 * S, cy + 0.38 * S))
        for dx, dy, r in ((0.00, 0.02, 0.30), (-0.22, 0.10, 0.20), (0.25, 0.09, 0.21),
                          (-0.07, -0.15, 0.22), (0.14, -0.12, 0.19)):
            sh.circle(bx + dx * S, cy + dy * S, r * S + grow, fill=255)
        sh.rrect((bx - 0.41 * S - grow, cy + 0.02 * S - grow, bx + 0.45 * S + grow, cy + 0.30 * S + grow),
                 0.13 * S + grow, fill=255)
        return sh
    if edge:                    # a thin outline, for light backgrounds
        silhouette(0.012 * S).commit(edge, 0.45)
    silhouette(0).commit(stops=[(255, 255, 255, 255), (236, 249, 252, 255), (190, 232, 240, 255)])

    face = cv.shape((bx - 0.3 * S, cy - 0.12 * S, bx + 0.3 * S, cy + 0.16 * S), mode="RGBA")
    navy = CFG.colour("navy")
    cheek = CFG.colour("cheek")
    for side in (-1, 1):
        ex = bx + side * 0.105 * S
        face.ellipse((ex - 0.075 * S, cy + 0.045 * S, ex - 0.005 * S, cy + 0.095 * S) if side < 0 else
                     (ex + 0.005 * S, cy + 0.045 * S, ex + 0.075 * S, cy + 0.095 * S), fill=cheek)
        face.ellipse((ex - 0.036 * S, cy - 0.055 * S, ex + 0.036 * S, cy + 0.045 * S), fill=navy)
        face.circle(ex + 0.012 * S, cy - 0.025 * S, 0.015 * S, fill=(255, 255, 255, 255))
    face.arc(bx, cy + 0.035 * S, 0.065 * S, 25, 155, 0.024 * S, navy)
    face.commit()


def curved_band(cv: Canvas, bottom, stops, bulge=22):
    """A gradient band from the top of the picture whose foot bulges gently downwards."""
    sh = cv.shape((0, 0, cv.w, bottom + bulge))
    sh.rrect((-1, -1, cv.w + 1, bottom - bulge), 0, fill=255)
    sh.ellipse((-0.25 * cv.w, bottom - 3 * bulge, 1.25 * cv.w, bottom + bulge), fill=255)
    sh.commit(stops=stops)


def breeze_lines(cv: Canvas, lines, colour, alpha):
    """Long soft wave lines across the picture: (y, amplitude, wavelength, phase, width)."""
    reach = max(amp + width for _, amp, _, _, width in lines) + 1
    sh = cv.shape((0, min(l[0] for l in lines) - reach, cv.w, max(l[0] for l in lines) + reach))
    for y, amp, length, phase, width in lines:
        pts = [(x, y + amp * math.sin(2 * math.pi * x / length + phase))
               for x in [cv.w * i / 80 - 10 for i in range(0, 84)]]
        sh.line(pts, width, 255, caps=False)
    sh.commit(colour, alpha)


def bokeh(cv: Canvas, circles, colour):
    """Big faint soft-edged circles: (x, y, r, alpha)."""
    for x, y, r, a in circles:
        cv.shadow((x - r, y - r, x + r, y + r), r, max(1.0, r * 0.08), alpha=a, colour=colour, ellipse=True)


# =============================================================================
# Pictures: the covers
# =============================================================================

def draw_cover(cv: Canvas, key: str):
    entry = CFG.raw["covers"][key]
    look = CFG.raw["cover_style"]
    W, H = cv.w, cv.h
    white = CFG.colour("white")
    aqua = CFG.colour("aqua")
    cv.gradient((0, 0, W, H), CFG.colour_list(look["sky"]))
    bokeh(cv, [(W * 0.88, H * 0.10, 70, 0.06), (W * 0.06, H * 0.34, 54, 0.05),
               (W * 0.80, H * 0.58, 40, 0.05), (W * 0.22, H * 0.86, 90, 0.04)], white)
    breeze_lines(cv, [(H * 0.20, 9, 260, 0.3, 1.4), (H * 0.25, 7, 210, 2.0, 1.0),
                      (H * 0.91, 10, 300, 1.1, 1.6), (H * 0.95, 6, 190, 4.0, 1.0)], white, 0.12)

    brand = CFG.styles["cover_brand"]
    text = CFG.label("copertina.marchio")
    bw = text_width(brand.face, brand.size, text, brand.tracking)
    cv.text((W - bw) / 2, entry["brand_y"], text, brand.face, brand.size, brand.colour,
            brand.alpha, brand.tracking)

    mx, my, ms = entry["mascot"]
    draw_mascot(cv, mx, my, ms, glow=CFG.colour("teal_light"))

    title = CFG.styles["cover_title"]
    name = CFG.label("copertina.titolo")
    tw = text_width(title.face, title.size, name)
    tx, base = (W - tw) / 2, entry["title_baseline"]
    # a soft dark halo under the title, drawn on a patch around it
    top = base - title.size - 8
    glow = Canvas("glow", W, title.size + 24, cv.s)
    glow.text(tx, base + 2 - top, name, title.face, title.size, (4, 16, 40, 255), 0.5)
    halo = glow.im.getchannel("A")
    layer = Image.new("RGBA", halo.size, (4, 16, 40, 0))
    layer.putalpha(soft(halo, 3 * cv.s))
    composite(cv.im, layer, 0, cv.px(top))
    cv.text(tx, base, name, title.face, title.size, title.colour)

    motto = CFG.styles["cover_motto"]
    mw = entry["motto_width"]
    paragraph(cv, CFG.label("copertina.motto"), motto, (W - mw) / 2, entry["motto_top"], mw,
              align="centre", balanced=True)

    # the three sections, as small chips with their icons
    chip = CFG.styles["cover_chip"]
    labels = [t.strip() for t in CFG.label("copertina.voci").split("|")]
    icons = look["chip_icons"]
    widths = [text_width(chip.face, chip.size, t) + 32 for t in labels]
    gap = min(8.0, (W - 12 - sum(widths)) / max(1, len(widths) - 1))
    if gap < 2:
        raise ArtError(f"{cv.name}: the section names of 'copertina.voci' are too long for one row")
    x = (W - sum(widths) - gap * (len(widths) - 1)) / 2
    cy = entry["chips_y"]
    for label, icon, w in zip(labels, icons, widths):
        sh = cv.shape((x - 1, cy - 13, x + w + 1, cy + 13))
        sh.rrect((x, cy - 11.5, x + w, cy + 11.5), 11.5, fill=255)
        sh.commit(white, 0.13)
        sh = cv.shape((x - 1, cy - 13, x + w + 1, cy + 13))
        sh.rrect((x, cy - 11.5, x + w, cy + 11.5), 11.5, outline=255, width=0.8)
        sh.commit(white, 0.28)
        draw_icon(cv, icon, x + 13, cy, 14, CFG.colour("icon_on"))
        cv.text(x + 23, cy + chip.size * CAP / 2, label, chip.face, chip.size, chip.colour)
        x += w + gap

    # the invitation to tap, with a small touch mark
    hint = CFG.styles["cover_hint"]
    text = CFG.label("copertina.invito")
    hw = text_width(hint.face, hint.size, text)
    hx = (W - hw + 18) / 2
    hy = entry["hint_y"]
    sh = cv.shape((hx - 22, hy - 14, hx - 4, hy + 4))
    sh.circle(hx - 13, hy - 4, 6.5, outline=255, width=1.0)
    sh.circle(hx - 13, hy - 4, 2.6, fill=255)
    sh.commit(aqua, 0.75)
    cv.text(hx, hy, text, hint.face, hint.size, hint.colour, hint.alpha)


# =============================================================================
# Pictures: the presentation
# =============================================================================

def draw_blocks(cv, blocks, st: Style, x, top, width, gap, bullet_colour) -> float:
    """Paragraphs and bullets one under the other; with cv None only measures."""
    y = top
    for i, block in enumerate(blocks):
        if i:
            y += gap
        if block.kind == "bullet":
            indent = 13
            if cv is not None:
                colour = CFG.mark(block.mark) if block.mark else bullet_colour
                r = 3.6 if block.mark else 2.4
                cy = y + st.line / 2 + 0.5
                sh = cv.shape((x, cy - r - 1, x + 2 * r + 2, cy + r + 1))
                sh.circle(x + r + 0.5, cy, r, fill=255)
                sh.commit(colour)
            y = paragraph(cv, block.text, st, x + indent, y, width - indent)
        elif block.kind == "item":
            y = paragraph(cv, f"**{block.mark}.** {block.text} {block.body}".strip(), st, x, y, width)
        else:
            y = paragraph(cv, block.text, st, x, y, width)
    return y


def presentation_card(cv, sec: Section, top, look) -> float:
    """A card: icon badge and heading, then the section's text. Returns its bottom."""
    W = cv.w if cv is not None else look["size"][0]
    m, pad, badge = look["margin"], look["padding"], look["badge"]
    x0, x1 = m, W - m
    head, body = CFG.styles["card_heading"], CFG.styles["body"]
    text_x = x0 + pad
    text_w = x1 - x0 - 2 * pad
    head_x = text_x + badge + 12
    head_w = x1 - pad - head_x
    head_h = paragraph(None, sec.heading, head, head_x, 0, head_w)
    head_top = top + pad + max(0.0, (badge - head_h) / 2)
    body_top = top + pad + max(badge, head_h) + 10
    bottom = draw_blocks(None, sec.blocks, body, text_x, body_top, text_w,
                         look["paragraph_gap"], None) + pad
    if cv is None:
        return bottom
    alert = sec.icon == "avviso"
    radius = look["card_radius"]
    cv.shadow((x0, top, x1, bottom), radius, 5, dy=2.5, alpha=0.13 if not alert else 0.10)
    sh = cv.shape((x0 - 1, top - 1, x1 + 1, bottom + 1))
    sh.rrect((x0, top, x1, bottom), radius, fill=255)
    sh.commit(CFG.colour("alert_bg") if alert else CFG.colour("white"))
    if alert:
        sh = cv.shape((x0 - 2, top - 2, x1 + 2, bottom + 2))
        sh.rrect((x0, top, x1, bottom), radius, outline=255, width=1.2)
        sh.commit(CFG.colour("alert_edge"), 0.7)
    stops = ([CFG.colour("#E66A5E"), CFG.colour("red")] if alert else
             [CFG.colour("teal_light"), CFG.colour("teal")])
    icon_disc(cv, sec.icon or "info", text_x + badge / 2, top + pad + badge / 2, badge, stops)
    paragraph(cv, sec.heading, head, head_x, head_top, head_w,
              colour=CFG.colour("red") if alert else None)
    draw_blocks(cv, sec.blocks, body, text_x, body_top, text_w, look["paragraph_gap"],
                CFG.colour("teal"))
    return bottom


def draw_presentazione(cv: Canvas):
    look = CFG.raw["presentazione"]
    doc = CFG.doc("presentazione")
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("mist")])

    # hero: mascot, title and the opening paragraphs on the blue band
    hero_title, hero_body = CFG.styles["hero_title"], CFG.styles["hero_body"]
    tw = W - 2 * 24
    y = paragraph(None, doc.title, hero_title, 24, look["hero_title_top"], tw) + look["hero_gap"]
    for block in doc.intro:
        y = paragraph(None, block.text, hero_body, 24, y, tw) + look["paragraph_gap"]
    hero_bottom = y + 22
    curved_band(cv, hero_bottom, CFG.colour_list(look["hero_colours"]))
    bokeh(cv, [(W * 0.9, 70, 60, 0.07), (W * 0.1, 200, 46, 0.05)], CFG.colour("white"))
    breeze_lines(cv, [(150, 8, 240, 0.6, 1.2), (186, 6, 200, 2.4, 0.9)], CFG.colour("white"), 0.13)
    mx, my, ms = look["hero_mascot"]
    draw_mascot(cv, mx, my, ms, glow=CFG.colour("teal_light"))
    y = paragraph(cv, doc.title, hero_title, 24, look["hero_title_top"], tw, align="centre",
                  balanced=True) + look["hero_gap"]
    for block in doc.intro:
        y = paragraph(cv, block.text, hero_body, 24, y, tw, align="centre") + look["paragraph_gap"]

    # the closing sentence sits at a fixed foot, right above the app's button
    lead = CFG.styles["lead"]
    closing_runs = [r for b in doc.closing for r in runs_of(b.text)]
    lead_x = 20
    lead_h = paragraph(None, closing_runs, lead, lead_x, 0, W - 2 * lead_x) if closing_runs else 0
    lead_top = look["lead_bottom"] - lead_h

    # the cards, with any spare height spread evenly between them
    first = hero_bottom + 24
    heights, yy = [], first
    for sec in doc.sections:
        bottom = presentation_card(None, sec, yy, look)
        heights.append(bottom - yy)
        yy = bottom + look["card_gap"]
    end = yy - look["card_gap"]
    spare = lead_top - 26 - end
    if spare < 0:
        raise ArtError(f"presentazione: the texts are {-spare:.0f} units too long for the page; "
                       "shorten content/presentazione.md")
    extra = min(look["max_extra_gap"], spare / (len(doc.sections) + 1))
    yy = first + extra
    for sec in doc.sections:
        yy = presentation_card(cv, sec, yy, look) + look["card_gap"] + extra

    if closing_runs:
        sh = cv.shape((W / 2 - 40, lead_top - 16, W / 2 + 40, lead_top - 8))
        for i in (-1, 0, 1):
            sh.circle(W / 2 + i * 12, lead_top - 12, 2.2, fill=255)
        sh.commit(CFG.colour("teal"), 0.7)
        paragraph(cv, closing_runs, lead, lead_x, lead_top, W - 2 * lead_x, align="centre", balanced=True)



# =============================================================================
# Pictures: the privacy notice and user note
# =============================================================================

def notice_section(cv, sec: Section, top, look, W) -> float:
    m, badge = look["margin"], look["badge"]
    head, body = CFG.styles["notice_heading"], CFG.styles["notice_body"]
    width = W - 2 * m
    head_x = m + badge + 10
    head_h = paragraph(None, sec.heading, head, head_x, 0, W - m - head_x)
    head_top = top + max(0.0, (badge - head_h) / 2)
    body_top = top + max(badge, head_h) + 8
    bottom = draw_blocks(None, sec.blocks, body, m, body_top, width, look["paragraph_gap"], None)
    if cv is None:
        return bottom
    alert = sec.icon == "avviso"
    if alert:
        box = (m - 10, top - 10, W - m + 10, bottom + 10)
        sh = cv.shape((box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1))
        sh.rrect(box, 12, fill=255)
        sh.commit(CFG.colour("alert_bg"))
        sh = cv.shape((box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2))
        sh.rrect(box, 12, outline=255, width=1.1)
        sh.commit(CFG.colour("alert_edge"), 0.65)
    stops = ([CFG.colour("#E66A5E"), CFG.colour("red")] if alert else
             [CFG.colour("blue"), CFG.colour("navy")])
    icon_disc(cv, sec.icon or "info", m + badge / 2, top + badge / 2, badge, stops, shadow=False)
    paragraph(cv, sec.heading, head, head_x, head_top, W - m - head_x,
              colour=CFG.colour("red") if alert else None)
    draw_blocks(cv, sec.blocks, body, m, body_top, width, look["paragraph_gap"], CFG.colour("teal"))
    return bottom


def draw_informativa(cv: Canvas):
    look = CFG.raw["informativa"]
    doc = CFG.doc("informativa")
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("paper")])

    # header band with the title and the opening paragraph
    title, intro = CFG.styles["notice_title"], CFG.styles["notice_intro"]
    tw = W - 2 * 26
    y = paragraph(None, doc.title, title, 26, look["title_top"], tw, balanced=True) + 8
    for block in doc.intro:
        y = paragraph(None, block.text, intro, 26, y, tw) + look["paragraph_gap"]
    band = y + 16
    curved_band(cv, band, CFG.colour_list(look["header_colours"]))
    bokeh(cv, [(W * 0.92, 36, 44, 0.07), (W * 0.04, band - 30, 34, 0.05)], CFG.colour("white"))
    y = paragraph(cv, doc.title, title, 26, look["title_top"], tw, align="centre", balanced=True) + 8
    for block in doc.intro:
        y = paragraph(cv, block.text, intro, 26, y, tw, align="centre") + look["paragraph_gap"]

    # the sections, separated by hairlines (the user note sits in its own box, which
    # needs a little more room); spare height is spread between them
    sections = doc.sections
    boxed = [sec.icon == "avviso" for sec in sections]
    gap = look["section_gap"]

    def room_after(i):
        return 2 * gap + (8 if boxed[i] or (i + 1 < len(sections) and boxed[i + 1]) else 0)

    first = band + 30
    yy = first
    for i, sec in enumerate(sections):
        yy = notice_section(None, sec, yy, look, W) + (room_after(i) if i + 1 < len(sections) else 0)
    top, bottom = look["text_zone"]
    spare = bottom - 8 - yy
    if spare < 0:
        raise ArtError(f"informativa: the texts are {-spare:.0f} units too long for the notice; "
                       "shorten content/informativa.md")
    extra = min(look["max_extra_gap"], spare / max(1, len(sections) - 1) / 2)
    yy = first
    for i, sec in enumerate(sections):
        end = notice_section(cv, sec, yy, look, W)
        if i + 1 == len(sections):
            break
        yy = end + room_after(i) / 2 + extra
        if not boxed[i] and not boxed[i + 1]:
            m = look["margin"]
            sh = cv.shape((m, yy - 1, W - m, yy + 1))
            sh.line([(m, yy), (W - m, yy)], 0.8, caps=False)
            sh.commit(CFG.colour("line"))
        yy += room_after(i) / 2 + extra

    # the foot stays plain (the app draws its controls there); a soft end ornament
    oy = look["ornament_y"]
    sh = cv.shape((40, oy - 2, W - 40, oy + 2))
    sh.line([(48, oy), (W / 2 - 40, oy)], 0.8, caps=False)
    sh.line([(W / 2 + 40, oy), (W - 48, oy)], 0.8, caps=False)
    sh.commit(CFG.colour("line"))
    draw_mascot(cv, W / 2, oy, 54, tail=CFG.colour("blue"), tail_alpha=0.35, edge=CFG.colour("line"))


# =============================================================================
# Pictures: the two future-risk pages
# =============================================================================

def draw_rischio(cv: Canvas, doc_name: str):
    look = CFG.raw["rischio"]
    doc = CFG.doc(doc_name)
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("mist"), CFG.colour("#CFE6EE")])
    bokeh(cv, [(W * 0.95, 40, 80, 0.3), (W * 0.02, 330, 60, 0.2)], CFG.colour("white"))
    breeze_lines(cv, [(420, 10, 300, 0.4, 2.0), (446, 8, 240, 2.2, 1.4), (470, 9, 330, 4.1, 2.4)],
                 CFG.colour("teal"), 0.12)

    m = look["margin"]
    x0, x1 = m - 8, W - m + 8
    title, intro = CFG.styles["risk_title"], CFG.styles["risk_intro"]
    item_st, text_st = CFG.styles["risk_item"], CFG.styles["risk_text"]
    num = look["number"]
    col_x = m + num + 10
    col_w = W - m - col_x

    def layout(cv):
        """Lays out (and with a canvas, draws) the page; returns (bottom, advice top)."""
        y = look["top"]
        if doc.title:
            y = paragraph(cv, doc.title, title, m, y, W - 2 * m) + 5
        for block in doc.intro:
            if block.kind != "item":
                y = paragraph(cv, block.text, intro, m, y, W - 2 * m) + 9
        colours = CFG.colour_list(look["numbers"])
        for block in (b for b in doc.intro if b.kind == "item"):
            top = y
            y = paragraph(cv, block.text, item_st, col_x, y, col_w) + 1
            y = paragraph(cv, block.body, text_st, col_x, y, col_w)
            if cv is not None:
                cx, cy = m + num / 2, top + num / 2 - 2
                c = colours[(int(block.mark) - 1) % len(colours)]
                sh = cv.shape((cx - num / 2 - 1, cy - num / 2 - 1, cx + num / 2 + 1, cy + num / 2 + 1))
                sh.circle(cx, cy, num / 2, fill=255)
                sh.commit(stops=[mix(c, (255, 255, 255, 255), 0.25), c])
                nw = text_width("bold", 13, block.mark)
                cv.text(cx - nw / 2, cy + 13 * CAP / 2, block.mark, "bold", 13, CFG.colour("white"))
            y += look["item_gap"]
        advice_top = y
        head, body = CFG.styles["risk_advice_heading"], CFG.styles["risk_advice"]
        for sec in doc.sections:
            top = y + 2
            hx = m + 4 + num + 8
            y = paragraph(cv, sec.heading, head, hx, top + 7 + (num - head.line) / 2, W - m - 4 - hx)
            y = max(y, top + 7 + num) + 3
            y = draw_blocks(cv, sec.blocks, body, m + 4, y, W - 2 * m - 8, 5, CFG.colour("teal")) + 9
            if cv is not None:
                icon_disc(cv, sec.icon or "consiglio", m + 4 + num / 2, top + 7 + num / 2, num,
                          [CFG.colour("teal_light"), CFG.colour("teal")], shadow=False)
        return y, advice_top

    bottom, advice_top = layout(None)
    bottom += 4
    card = (x0, look["top"] - 10, x1, bottom)
    cv.shadow(card, 14, 6, dy=3, alpha=0.12)
    sh = cv.shape((card[0] - 1, card[1] - 1, card[2] + 1, card[3] + 1))
    sh.rrect(card, 14, fill=255)
    sh.commit(CFG.colour("white"), 0.92)
    if doc.sections:            # the advice sits on a tinted panel
        panel = (m - 2, advice_top, W - m + 2, bottom - 8)
        sh = cv.shape((panel[0] - 1, panel[1] - 1, panel[2] + 1, panel[3] + 1))
        sh.rrect(panel, 10, fill=255)
        sh.commit(CFG.colour("advice_bg"))
    layout(cv)


# =============================================================================
# Pictures: controls and frame pieces
# =============================================================================

def chevron(sh: Shape, cx, cy, size, direction, width, ink=255):
    d = size / 2
    if direction == "right":
        pts = [(cx - d / 2, cy - d), (cx + d / 2, cy), (cx - d / 2, cy + d)]
    elif direction == "left":
        pts = [(cx + d / 2, cy - d), (cx - d / 2, cy), (cx + d / 2, cy + d)]
    else:
        pts = [(cx - d, cy - d / 2), (cx, cy + d / 2), (cx + d, cy - d / 2)]
    sh.line(pts, width, ink)


def draw_pill(cv: Canvas, label_key, style_name, fill_key, pressed, arrow=False, icon=None):
    """A rounded button with a label; the pressed one is darker and sits lower."""
    W, H = cv.w, cv.h
    look = CFG.raw["buttons"]
    stops = CFG.colour_list(look[fill_key + ("_pressed" if pressed else "")])
    lift = 1.5 if pressed else 0.0
    body = (3, 2 + lift, W - 3, H - 5 + lift)
    r = (body[3] - body[1]) / 2
    if pressed:
        cv.shadow(body, r, 1.2, dy=0.6, alpha=0.28)
    else:
        cv.shadow(body, r, 2.4, dy=2.2, alpha=0.35)
    sh = cv.shape(body)
    sh.rrect(body, r, fill=255)
    sh.commit(stops=stops)
    # a gloss on the upper half, or an inner shade at the top when pressed
    gloss = cv.shape(body)
    gloss.rrect((body[0] + 2, body[1] + 1.5, body[2] - 2, (body[1] + body[3]) / 2), r - 2, fill=255)
    gloss.commit(CFG.colour("white"), 0.07 if pressed else 0.16)
    if pressed:
        shade = cv.shape(body)
        shade.rrect(body, r, fill=255)
        shade.rrect((body[0] + 0.5, body[1] + 2.2, body[2] - 0.5, body[3]), r, fill=0)
        shade.commit((0, 0, 0, 255), 0.35)
    edge = cv.shape((0, 0, W, H))
    edge.rrect(body, r, outline=255, width=0.8)
    edge.commit((0, 0, 0, 255), 0.22)

    st = CFG.styles[style_name]
    text = CFG.label(label_key)
    extra = 0.0
    if arrow:
        extra = 2 * r * 0.62 + 10
    if icon:
        extra = 22
    st = fit_style(st, text, body[2] - body[0] - 2 * r * 0.6 - extra)
    tw = text_width(st.face, st.size, text)
    total = tw + extra
    x = (W - total) / 2 + (extra if icon else 0.0)
    cy = (body[1] + body[3]) / 2
    alpha = 0.86 if pressed else 1.0
    cv.text(x, cy + st.size * CAP / 2, text, st.face, st.size, st.colour, alpha)
    if icon:
        draw_icon(cv, icon, x - 13, cy, 18, CFG.colour("white"), alpha)
    if arrow:
        ar = r * 0.62
        ax = x + tw + 10 + ar
        sh = cv.shape((ax - ar - 1, cy - ar - 1, ax + ar + 1, cy + ar + 1))
        sh.circle(ax, cy, ar, fill=255)
        sh.line([(ax - ar * 0.45, cy), (ax + ar * 0.42, cy)], 2.2, 0)
        sh.line([(ax + ar * 0.05, cy - ar * 0.42), (ax + ar * 0.45, cy), (ax + ar * 0.05, cy + ar * 0.42)],
                2.2, 0)
        sh.commit(CFG.colour("white"), alpha)


def draw_round(cv: Canvas, direction, pressed):
    """The round back / down button of the navy title bar."""
    c = cv.w / 2
    r = 15.5
    dy = 0.6 if pressed else 0.0
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, fill=255)
    sh.commit((0, 0, 0, 255) if pressed else CFG.colour("white"), 0.32 if pressed else 0.15)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, outline=255, width=1.2)
    sh.commit(CFG.colour("white"), 0.32 if pressed else 0.55)
    sh = cv.shape((0, 0, cv.w, cv.h))
    if direction == "left":
        chevron(sh, c - 1, c + dy, 14, "left", 2.8)
    else:
        chevron(sh, c, c + 1 + dy, 14, "down", 2.8)
    sh.commit(CFG.colour("#C3D2E6") if pressed else CFG.colour("white"))


def draw_checkbox(cv: Canvas, on):
    box = (4, 3.5, 32, 31.5)
    cv.shadow(box, 7, 1.6, dy=1.2, alpha=0.25)
    sh = cv.shape(box)
    sh.rrect(box, 7, fill=255)
    if on:
        sh.commit(stops=[CFG.colour("#35C2B6"), CFG.colour("teal")])
        tick = cv.shape(box)
        tick.line([(11, 18.2), (16, 23.2), (25.2, 12.4)], 3.4)
        tick.commit(CFG.colour("white"))
        edge_colour, edge_alpha = CFG.colour("#117069"), 0.8
    else:
        sh.commit(CFG.colour("white"))
        edge_colour, edge_alpha = CFG.colour("#7D93B0"), 1.0
    edge = cv.shape((0, 0, cv.w, cv.h))
    edge.rrect((box[0] + 0.8, box[1] + 0.8, box[2] - 0.8, box[3] - 0.8), 6.2, outline=255, width=1.6)
    edge.commit(edge_colour, edge_alpha)


def draw_caption(cv: Canvas):
    st = CFG.styles["caption"]
    runs = runs_of(CFG.label("conferma"))
    lines = wrap_balanced(runs, st, cv.w - 4)
    if len(lines) > 2:
        raise ArtError("Comfermo: the confirmation text needs more than two lines; shorten 'conferma'")
    top = (cv.h - len(lines) * st.line) / 2
    paragraph(cv, runs, st, 2, top, cv.w - 4, balanced=True)


def draw_shadow(cv: Canvas):
    """Dark at the top, fading out quickly and then gently to nothing at the foot."""
    stops = [(0, 0, 0, round(150 * (1 - i / 10) ** 2.2)) for i in range(11)]
    cv.gradient((0, 0, cv.w, cv.h), stops)


def draw_fondo(cv: Canvas):
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])
    bokeh(cv, [(W * 0.92, H * 0.08, 90, 0.35), (W * 0.05, H * 0.45, 60, 0.25),
               (W * 0.75, H * 0.78, 70, 0.25)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.84, 10, 300, 0.4, 1.6), (H * 0.88, 8, 230, 2.2, 1.2),
                      (H * 0.93, 9, 330, 4.1, 2.0)], CFG.colour("teal"), 0.10)


def draw_tab_bar(cv: Canvas):
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), CFG.colour_list(CFG.raw["tab_bar"]["fill"]))
    cv.gradient((0, 0, W, 1), [CFG.colour("#4B7CC0")], alpha=0.8)
    cv.gradient((0, 1, W, 2), [CFG.colour("white")], alpha=0.06)


def draw_tab_highlight(cv: Canvas, part):
    """One of the three slices of the selected-tab highlight, cut from one 60-wide pill
    so that they join seamlessly; the middle slice is the same in every column."""
    ox = -20 * part
    body = (ox + 3, 4, ox + 57, 46)
    sh = cv.shape((ox, 0, ox + 60, 50))
    sh.rrect(body, 11, fill=255)
    sh.commit(stops=[(255, 255, 255, 62), (255, 255, 255, 34), (120, 220, 230, 26)])
    sh = cv.shape((ox, 0, ox + 60, 50))
    sh.rrect(body, 11, outline=255, width=1.0)
    sh.commit(CFG.colour("white"), 0.22)


def draw_tab_icon(cv: Canvas, name, on):
    if on:
        cv.shadow((8, 8, 24, 24), 8, 3.5, alpha=0.45, colour=CFG.colour("icon_on"), ellipse=True)
    draw_icon(cv, name, 16, 16, 30, CFG.colour("icon_on" if on else "icon_idle"), bold=1.05 if on else 1.0)


# =============================================================================
# Catalogue and variants
# =============================================================================

@dataclass(frozen=True)
class Picture:
    name: str           # file name without extension; may hold '@' (valuta@3)
    ext: str            # "jpg" or "png"
    size: tuple
    draw: object
    zone: tuple = None  # rows that texts must stay in


def catalogue() -> list:
    raw = CFG.raw
    P = functools.partial
    pics = []
    for key, entry in raw["covers"].items():
        pics.append(Picture(key, "jpg", tuple(entry["size"]), P(draw_cover, key=key), tuple(entry["text_zone"])))
    pics += [
        Picture("presentazione", "jpg", tuple(raw["presentazione"]["size"]), draw_presentazione,
                tuple(raw["presentazione"]["text_zone"])),
        Picture("informativa", "jpg", tuple(raw["informativa"]["size"]), draw_informativa,
                tuple(raw["informativa"]["text_zone"])),
        Picture("valuta@3", "jpg", tuple(raw["rischio"]["size"]), P(draw_rischio, doc_name="rischio_1"),
                tuple(raw["rischio"]["text_zone"])),
        Picture("valuta_2", "jpg", tuple(raw["rischio"]["size"]), P(draw_rischio, doc_name="rischio_2"),
                tuple(raw["rischio"]["text_zone"])),
        Picture("Comfermo", "png", (248, 50), draw_caption),
        Picture("checkbox_off", "png", (36, 36), P(draw_checkbox, on=False)),
        Picture("checkbox_on", "png", (36, 36), P(draw_checkbox, on=True)),
        Picture("shadow", "png", (320, 40), draw_shadow),
        Picture("fondo_generico", "png", (320, 568), draw_fondo),
        Picture("tab_bar_fondo", "png", (320, 50), draw_tab_bar),
        Picture("tab_left", "png", (20, 50), P(draw_tab_highlight, part=0)),
        Picture("tab_middle", "png", (20, 50), P(draw_tab_highlight, part=1)),
        Picture("tab_right", "png", (20, 50), P(draw_tab_highlight, part=2)),
    ]
    for pressed, suffix in ((False, ""), (True, "_over")):
        pics += [
            Picture("avanti" + suffix, "png", (180, 55),
                    P(draw_pill, label_key="pulsante.avanti", style_name="button", fill_key="fill",
                      pressed=pressed, arrow=True)),
            Picture("avanti" + suffix + "_", "png", (126, 48),
                    P(draw_pill, label_key="pulsante.avanti_privacy", style_name="button_small",
                      fill_key="fill", pressed=pressed)),
            Picture("privacy_e_nota" + suffix, "png", (270, 55),
                    P(draw_pill, label_key="pulsante.privacy", style_name="button_wide",
                      fill_key="wide_fill", pressed=pressed, icon="scudo")),
            Picture("indietro" + suffix, "png", (40, 40), P(draw_round, direction="left", pressed=pressed)),
            Picture("giu" + suffix, "png", (40, 40), P(draw_round, direction="down", pressed=pressed)),
        ]
    for icon in ("info", "autovaluta", "rischio", "memo"):
        pics.append(Picture(icon, "png", (32, 32), P(draw_tab_icon, name=icon, on=False)))
        pics.append(Picture(icon + "_on", "png", (32, 32), P(draw_tab_icon, name=icon, on=True)))
    return pics


def variant_names(pic: Picture, scale: int) -> list:
    """File names of one resolution; the suffix goes before the extension."""
    if scale == 1:
        return [f"{pic.name}.{pic.ext}"]
    if scale == 2:
        return [f"{pic.name}@2.{pic.ext}", f"{pic.name}@2x.{pic.ext}"]
    return [f"{pic.name}@{scale}x.{pic.ext}"]


def scales_of(pic: Picture) -> list:
    limit = CFG.raw["output"]["max_height_px"]
    return [s for s in SCALES if pic.size[1] * s <= limit or s < 4]


def render(pic: Picture, scale: int, out: Path) -> list:
    w, h = pic.size
    cv = Canvas(pic.name, w, h, scale)
    pic.draw(cv)
    cv.check_texts(pic.zone)
    names = variant_names(pic, scale)
    first = out / names[0]
    tmp = first.with_name(first.name + ".tmp")
    if pic.ext == "jpg":
        cv.im.convert("RGB").save(tmp, "JPEG", quality=CFG.raw["output"]["jpeg_quality"],
                                  subsampling=0, optimize=True)
    else:
        cv.im.save(tmp, "PNG", compress_level=6)
    os.replace(tmp, first)
    for name in names[1:]:
        shutil.copyfile(first, out / name)
    return names


# =============================================================================
# Sounds
# =============================================================================

RATE = 44100


def synth(seconds, voice) -> list:
    """Samples of voice(t) over the given time, with short fades at both ends."""
    n = int(RATE * seconds)
    fade_in, fade_out = int(RATE * 0.0008), int(RATE * 0.006)
    out = []
    for i in range(n):
        v = voice(i / RATE)
        if i < fade_in:
            v *= i / fade_in
        if i > n - fade_out:
            v *= (n - i) / fade_out
        out.append(v)
    return out


def normalised(samples, peak_db) -> array.array:
    peak = max(abs(v) for v in samples) or 1.0
    gain = 10 ** (peak_db / 20) / peak
    return array.array("h", (max(-32767, min(32767, round(v * gain * 32767))) for v in samples))


def sound_click(rng):
    """A short soft click: a damped high ping over a low thump."""
    noise = [rng.uniform(-1, 1) for _ in range(int(RATE * 0.004))]

    def voice(t):
        v = 0.55 * math.sin(2 * math.pi * 2100 * t) * math.exp(-t / 0.0045)
        v += 0.6 * math.sin(2 * math.pi * 520 * t) * math.exp(-t / 0.012)
        i = int(t * RATE)
        if i < len(noise):
            v += 0.25 * noise[i] * (1 - i / len(noise))
        return v
    return normalised(synth(0.060, voice), -7.0)


def sound_pop(rng):
    """A soft pop: a rising bubble tone that fades quickly."""
    phase = [0.0]

    def voice(t):
        f = 420 + 560 * (1 - math.exp(-t / 0.012))
        phase[0] += 2 * math.pi * f / RATE
        env = (1 - math.exp(-t / 0.0015)) * math.exp(-t / 0.016)
        return math.sin(phase[0]) * env + 0.2 * math.sin(2 * phase[0]) * env
    return normalised(synth(0.080, voice), -7.0)


def sound_tick(rng):
    """A very short, light tick."""
    def voice(t):
        v = math.sin(2 * math.pi * 3600 * t) * math.exp(-t / 0.0022)
        v += 0.4 * math.sin(2 * math.pi * 6100 * t) * math.exp(-t / 0.0012)
        return v + 0.15 * rng.uniform(-1, 1) * math.exp(-t / 0.0008)
    return normalised(synth(0.030, voice), -10.0)


def sound_chime(rng):
    """A pleasant two-tone chime (a falling major third) of 1.5 s, with bell-like partials."""
    notes = ((0.00, 659.25), (0.42, 523.25))
    partials = ((1.0, 1.00, 0.55), (2.0, 0.32, 0.30), (3.0, 0.10, 0.18), (4.16, 0.05, 0.10))

    def voice(t):
        v = 0.0
        for start, f in notes:
            u = t - start
            if u < 0:
                continue
            attack = min(1.0, u / 0.004)
            for ratio, amp, decay in partials:
                v += amp * attack * math.exp(-u / decay) * math.sin(2 * math.pi * f * ratio * u)
        tail = 1.0 if t < 1.35 else max(0.0, (1.5 - t) / 0.15)
        return v * tail
    return normalised(synth(1.5, voice), -3.0)


def write_wav(path: Path, samples: array.array):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def write_caf(path: Path, samples: array.array):
    """A Core Audio Format file: 'caff' header, 'desc' (linear PCM, 16-bit signed
    big-endian, mono) and 'data' (edit count, then the samples)."""
    be = array.array("h", samples)
    if sys.byteorder == "little":
        be.byteswap()
    audio = be.tobytes()
    desc = struct.pack(">dIIIIII", float(RATE), int.from_bytes(b"lpcm", "big"), 0, 2, 1, 1, 16)
    with open(path, "wb") as f:
        f.write(b"caff" + struct.pack(">HH", 1, 0))
        f.write(b"desc" + struct.pack(">q", len(desc)) + desc)
        f.write(b"data" + struct.pack(">q", 4 + len(audio)) + struct.pack(">I", 0) + audio)


def make_sound(name: str, out: Path, lame: str) -> list:
    rng = random.Random(name)       # the same bytes on every build
    if name == "alarm.caf":
        target = out / name
        write_caf(target.with_name(name + ".tmp"), sound_chime(rng))
        os.replace(target.with_name(name + ".tmp"), target)
        return [name]
    samples = {"snd_button.mp3": sound_click, "snd_release.mp3": sound_pop,
               "snd_slidertick.mp3": sound_tick}[name](rng)
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "in.wav"
        mp3 = Path(tmp) / "out.mp3"
        write_wav(wav, samples)
        result = subprocess.run([lame, "--quiet", "-m", "m", "-b", "128", "--resample", "44.1",
                                 "--noreplaygain", str(wav), str(mp3)], capture_output=True, text=True)
        if result.returncode != 0 or not mp3.is_file():
            raise ArtError(f"lame failed on {name}: {result.stderr.strip()}")
        shutil.copyfile(mp3, out / name)
    return [name]


SOUNDS = ("snd_button.mp3", "snd_release.mp3", "snd_slidertick.mp3", "alarm.caf")


# =============================================================================
# Main
# =============================================================================

def _init_worker(root, font_dir):
    global CFG
    CFG = Config(root, font_dir)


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
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args(argv)

    started = time.monotonic()
    global CFG
    try:
        CFG = Config(args.sources, args.fonts)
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
                futures = [pool.submit(make_sound, n, args.out, args.lame) for n in sounds]
                futures += [pool.submit(_render_task, p.name, s, args.out) for p, s in tasks]
                for fut in futures:
                    written += fut.result()
        else:
            for p, s in tasks:
                written += render(p, s, args.out)
            for n in sounds:
                written += make_sound(n, args.out, args.lame)
    except ArtError as e:
        print(f"generate.py: error: {e}", file=sys.stderr)
        return 1
    print(f"artwork: {len(written)} files in {args.out} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
