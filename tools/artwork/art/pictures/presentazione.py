"""The presentation: a blue hero band with the mascot and title, then one card per
section of content/presentazione.md, and the closing sentence above the app's button."""

from __future__ import annotations

from ..canvas import Canvas
from ..config import CFG, ArtError, Section
from ..icons import icon_disc
from ..ornaments import bokeh, breeze_lines, curved_band, draw_mascot
from ..text import draw_blocks, paragraph, runs_of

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


