"""The home covers: the mascot, the app's name and motto, the three sections as chips
and the invitation to tap, on a sky gradient (one picture per device family)."""

from __future__ import annotations

from PIL import Image

from ..canvas import Canvas, composite, soft
from ..config import CFG, ArtError
from ..icons import draw_icon
from ..ornaments import bokeh, breeze_lines, draw_mascot
from ..text import CAP, paragraph, text_width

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

