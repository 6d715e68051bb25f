"""The privacy notice and user note: a header band, the sections of
content/informativa.md separated by hairlines (the user note boxed), a plain foot."""

from __future__ import annotations

from ..canvas import Canvas
from ..config import CFG, ArtError, Section
from ..icons import icon_disc
from ..ornaments import bokeh, curved_band, draw_mascot
from ..text import draw_blocks, paragraph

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

