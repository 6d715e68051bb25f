"""The catalogue of pictures (name, format, size in content units, drawing, readable
rows), the file names of each variant and the rendering of one variant to disk."""

from __future__ import annotations

import functools
import os
import shutil
from dataclasses import dataclass
from pathlib import Path

from .canvas import Canvas
from .config import CFG
from .pictures.controls import (draw_caption, draw_checkbox, draw_fondo, draw_pill, draw_round,
                                draw_shadow, draw_tab_bar, draw_tab_highlight, draw_tab_icon)
from .pictures.covers import draw_cover
from .pictures.informativa import draw_informativa
from .pictures.presentazione import draw_presentazione
from .pictures.rischio import draw_rischio
from .text import SCALES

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

