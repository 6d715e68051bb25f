"""Type: fonts, measuring, wrapping and drawing paragraphs in content units.

Layout is done once, in content units, and is the same at every scale: a text is
measured at each resolution it may be drawn at and the widest measure counts, so
the lines break at the same words in every variant and fit in all of them."""

from __future__ import annotations

import functools
import math

from PIL import ImageFont

from .config import CFG, ArtError, Style

SCALES = (1, 2, 4)          # the resolutions every picture may be drawn at
CAP = 0.73                  # cap height of DejaVu Sans, in em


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

