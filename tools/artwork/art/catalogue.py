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
from .pictures.autovalutazione import draw_domanda, draw_radio, draw_zona, question_zone
from .pictures.bollettino import draw_board, draw_dot, draw_sign
from .pictures.covers import draw_cover
from .pictures.regioni import draw_map_page, draw_modes, draw_region_button
from .pictures.memo import draw_add, draw_delete, draw_label_arrow, draw_mask, draw_zone_icon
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
    grey: bool = False  # written as a grey picture (the masks)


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
    pics += self_assessment()
    pics += therapy()
    pics += pollen_board()
    pics += pollen_choice()
    for icon in ("info", "autovaluta", "rischio", "memo"):
        pics.append(Picture(icon, "png", (32, 32), P(draw_tab_icon, name=icon, on=False)))
        pics.append(Picture(icon + "_on", "png", (32, 32), P(draw_tab_icon, name=icon, on=True)))
    return pics


def question_pictures(number: int) -> list:
    """Names and heights of the three pictures of one question: the small one (for
    480-unit screens; the first question's has an underscore) and the @2 and @3 ones."""
    small = "dom_1_" if number == 1 else f"dom_{number}"
    return [(small, 480), (f"dom_{number}@2", 568), (f"dom_{number}@3", 568)]


def self_assessment() -> list:
    P = functools.partial
    pics = []
    for number in range(1, 7):
        for name, height in question_pictures(number):
            pics.append(Picture(name, "jpg", (320, height), P(draw_domanda, number=number),
                                question_zone(height, number)))
    zone = CFG.raw["zone"]
    for key in ("verde", "gialla", "rossa"):
        pics.append(Picture(f"zona_{key}@3", "jpg", tuple(zone["size"]), P(draw_zona, zone=key),
                            tuple(zone["safe"])))
    for pressed, suffix in ((False, ""), (True, "_over")):
        pics += [
            Picture("SI" + suffix, "png", (180, 55),
                    P(draw_pill, label_key="pulsante.si", style_name="button", fill_key="fill",
                      pressed=pressed)),
            Picture("NO" + suffix, "png", (180, 55),
                    P(draw_pill, label_key="pulsante.no", style_name="button", fill_key="wide_fill",
                      pressed=pressed)),
        ]
    size = CFG.raw["radio"]["size"]
    pics.append(Picture("radio_off", "png", (size, size), P(draw_radio, on=False)))
    pics.append(Picture("radio_on", "png", (size, size), P(draw_radio, on=True)))
    return pics


def _names_of(pic: Picture, scale: int) -> list:
    if scale == 1:
        return [f"{pic.name}.{pic.ext}"]
    if scale == 2:
        return [f"{pic.name}@2.{pic.ext}", f"{pic.name}@2x.{pic.ext}"]
    return [f"{pic.name}@{scale}x.{pic.ext}"]


@functools.lru_cache(maxsize=None)
def _own_names() -> frozenset:
    return frozenset(_names_of(p, 1)[0] for p in catalogue())


def therapy() -> list:
    """The therapy list, the new reminder and the test archive."""
    P = functools.partial
    masks = CFG.raw["masks"]
    pics = [Picture("deletebtn", "png", (40, 40), draw_delete),
            Picture("arrow", "png", (35, 35), draw_label_arrow)]
    for name in ("mask_archivio", "mask_archivio@2", "mask_archivio_"):
        pics.append(Picture(name, "png", tuple(masks[name]), P(draw_mask, fade=masks["list_fade"]), grey=True))
    pics.append(Picture("maschera_picker", "png", tuple(masks["maschera_picker"]),
                        P(draw_mask, fade=masks["picker_fade"]), grey=True))
    size = CFG.raw["zone_icons"]["size"]
    for zone in ("verde", "giallo", "rosso"):
        pics.append(Picture(f"{zone}_", "png", (size, size), P(draw_zone_icon, zone=zone)))
    for pressed, suffix in ((False, ""), (True, "_over")):
        pics += [
            Picture("piu" + suffix, "png", (30, 30), P(draw_add, pressed=pressed)),
            Picture("salva" + suffix, "png", (150, 40),
                    P(draw_pill, label_key="pulsante.salva", style_name="button_small", fill_key="fill",
                      pressed=pressed, icon="spunta")),
            Picture("archivio" + suffix, "png", (150, 40),
                    P(draw_pill, label_key="pulsante.archivio", style_name="button_small",
                      fill_key="wide_fill", pressed=pressed, icon="archivio")),
        ]
    return pics


def pollen_board() -> list:
    P = functools.partial
    look = CFG.raw["bollettino"]
    sign = (look["sign"], look["sign"])
    return [Picture("Regioni", "jpg", tuple(look["size"]), draw_board, tuple(look["safe"])),
            Picture("pallino", "png", (look["dot"], look["dot"]), draw_dot),
            Picture("freccia_su", "png", sign, P(draw_sign, kind="su")),
            Picture("freccia_giu", "png", sign, P(draw_sign, kind="giu")),
            Picture("uguale", "png", sign, P(draw_sign, kind="uguale"))]


def pollen_choice() -> list:
    """The mode choice, the region map and its twenty buttons."""
    P = functools.partial
    look = CFG.raw["regioni"]
    modes = CFG.raw["modalita"]
    pics = [Picture("REGIONI_nuova", "jpg", tuple(look["size"]), draw_map_page, tuple(look["safe"])),
            Picture("mod_selezione@2", "jpg", tuple(modes["size"]), draw_modes, tuple(modes["safe"]))]
    for region, image, pressed in look["buttons"]:
        pics.append(Picture(image, "png", tuple(look["button"]), P(draw_region_button, region=region, pressed=False)))
        pics.append(Picture(pressed, "png", tuple(look["button"]), P(draw_region_button, region=region, pressed=True)))
    return pics


def variant_names(pic: Picture, scale: int) -> list:
    """File names of one resolution; the suffix goes before the extension.

    A name that is another picture's own file is left to that picture: the small
    picture of a question (dom_2) would have as its "@2" variant the file of the
    question's @2 picture (dom_2@2), which the screens name themselves."""
    names = _names_of(pic, scale)
    return names if scale == 1 else [n for n in names if n not in _own_names()]


def scales_of(pic: Picture) -> list:
    limit = CFG.raw["output"]["max_height_px"]
    return [s for s in SCALES if (pic.size[1] * s <= limit or s < 4) and variant_names(pic, s)]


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
    elif pic.grey:
        cv.im.convert("L").save(tmp, "PNG", compress_level=6)
    else:
        cv.im.save(tmp, "PNG", compress_level=6)
    os.replace(tmp, first)
    for name in names[1:]:
        shutil.copyfile(first, out / name)
    return names

