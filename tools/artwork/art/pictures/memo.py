"""The therapy reminders and the test archive: the add button of the title bar, the
delete button of a list row, the arrow beside the therapy label, the masks of the
lists and of the time picker, and the zone icons of the archive's rows."""

from __future__ import annotations

from ..canvas import Canvas, mix
from ..config import CFG
from ..icons import draw_icon


def draw_add(cv: Canvas, pressed: bool):
    """The round '+' of the navy title bar, in the look of the back button."""
    c = cv.w / 2
    r = c - 1.5
    dy = 0.5 if pressed else 0.0
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, fill=255)
    sh.commit((0, 0, 0, 255) if pressed else CFG.colour("white"), 0.32 if pressed else 0.15)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, outline=255, width=1.1)
    sh.commit(CFG.colour("white"), 0.32 if pressed else 0.55)
    draw_icon(cv, "piu", c, c + dy, cv.w * 0.56, CFG.colour("#C3D2E6") if pressed else CFG.colour("white"))


def draw_delete(cv: Canvas):
    """A red disc with a white bin: deletes the row's therapy at a touch."""
    c = cv.w / 2
    r = c - 3
    cv.shadow((c - r, c - r, c + r, c + r), r, 1.8, dy=1.2, alpha=0.3, ellipse=True)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r, fill=255)
    sh.commit(stops=CFG.colour_list(CFG.raw["delete"]["fill"]))
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r - 0.6, outline=255, width=1.0)
    sh.commit((0, 0, 0, 255), 0.18)
    draw_icon(cv, "cestino", c, c, r * 1.2, CFG.colour("white"))


def draw_label_arrow(cv: Canvas):
    """The arrow beside the therapy label: a teal disc with a white chevron."""
    c = cv.w / 2
    r = c - 2.5
    cv.shadow((c - r, c - r, c + r, c + r), r, 1.6, dy=1.0, alpha=0.25, ellipse=True)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r, fill=255)
    sh.commit(stops=[CFG.colour("#35C2B6"), CFG.colour("teal")])
    sh = cv.shape((0, 0, cv.w, cv.h))
    d = r * 0.42
    sh.line([(c - d / 2, c - d), (c + d / 2, c), (c - d / 2, c + d)], 2.6)
    sh.commit(CFG.colour("white"))


def draw_mask(cv: Canvas, fade: float):
    """White where the list shows, black where it is hidden: a thin black border and
    rows fading out over `fade` units at the top and the bottom."""
    look = CFG.raw["masks"]
    b = look["border"]
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [(0, 0, 0, 255)])
    n = 12
    ramp = [mix((0, 0, 0, 255), (255, 255, 255, 255), (i / n) ** 1.6) for i in range(n + 1)]
    cv.gradient((b, b, W - b, b + fade), ramp)
    cv.gradient((b, b + fade, W - b, H - b - fade), [(255, 255, 255, 255)])
    cv.gradient((b, H - b - fade, W - b, H - b), ramp[::-1])


def draw_zone_icon(cv: Canvas, zone: str):
    """A glossy disc of the zone's colour with its sign: a tick for green, an
    exclamation mark for yellow and red."""
    colour = CFG.colour({"verde": "green", "giallo": "yellow", "rosso": "red"}[zone])
    c = cv.w / 2
    r = c - 2
    cv.shadow((c - r, c - r, c + r, c + r), r, 1.4, dy=1.0, alpha=0.28, ellipse=True)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r, fill=255)
    sh.commit(stops=[mix(colour, (255, 255, 255, 255), 0.25), colour, mix(colour, (0, 0, 0, 255), 0.15)])
    gloss = cv.shape((0, 0, cv.w, cv.h))
    gloss.ellipse((c - r * 0.7, c - r * 0.92, c + r * 0.7, c - r * 0.05), fill=255)
    gloss.commit(CFG.colour("white"), 0.22)
    draw_icon(cv, "spunta" if zone == "verde" else "esclamativo", c, c + 0.5, r * 1.15, CFG.colour("white"))
