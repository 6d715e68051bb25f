"""The web app's icons: the mascot Brezzolina on the cover's sky, as rounded squares of each
size the manifest names and as one maskable icon that fills its square."""

from __future__ import annotations

from pathlib import Path

from ..canvas import Canvas
from ..config import CFG
from ..ornaments import draw_mascot


def draw_app_icon(side: int, maskable: bool) -> Canvas:
    look = CFG.raw["web_icons"]
    cv = Canvas("icon", side, side, 1)
    sky = CFG.colour_list(CFG.raw["cover_style"]["sky"])
    if maskable:
        cv.gradient((0, 0, side, side), sky)
    else:
        shape = cv.shape((0, 0, side, side))
        shape.rrect((0, 0, side, side), look["corner"] * side, fill=255)
        shape.commit(stops=sky)
    size = side * (look["maskable_mascot"] if maskable else look["mascot"])
    # The mascot's drawing spans about 1.14 of its size across, its body right of its centre:
    # centred on the square, its tails to the left.
    draw_mascot(cv, side * 0.47, side * 0.52, size, glow=CFG.colour("teal_light"))
    return cv


def write_web_icons(out: Path) -> list:
    """icon-SIZE.png for each size and icon-maskable-SIZE.png, into out; their paths."""
    look = CFG.raw["web_icons"]
    out.mkdir(parents=True, exist_ok=True)
    written = []
    for side in look["sizes"]:
        path = out / f"icon-{side}.png"
        draw_app_icon(side, False).im.save(path, optimize=True)
        written.append(path)
    side = look["maskable_size"]
    path = out / f"icon-maskable-{side}.png"
    draw_app_icon(side, True).im.convert("RGB").save(path, optimize=True)
    written.append(path)
    return written
