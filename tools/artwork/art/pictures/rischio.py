"""The two future-risk pages: numbered items and the advice panel of
content/rischio_1.md and content/rischio_2.md on a white card."""

from __future__ import annotations

from ..canvas import Canvas, mix
from ..config import CFG
from ..icons import icon_disc
from ..ornaments import bokeh, breeze_lines
from ..text import CAP, draw_blocks, paragraph, text_width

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

