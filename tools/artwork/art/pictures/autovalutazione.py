"""The self-assessment: the six question pictures (question, its two answers drawn
where the screens place the radio pair), the three result pictures, and the theme
of the radio buttons.

A question picture is drawn 320 x delta_height whatever its own height, so its rows
are planned for a 568-high picture and scaled to the height being drawn ([domande]
in art.toml): the answers then lie at the same share of the height in every variant."""

from __future__ import annotations

from ..canvas import Canvas, mix
from ..config import CFG, ArtError
from ..icons import draw_icon, icon_disc
from ..ornaments import bokeh, breeze_lines, curved_band
from ..text import CAP, paragraph, runs_of, text_width, wrap

REFERENCE_HEIGHT = 568


def _k(cv: Canvas) -> float:
    return cv.h / REFERENCE_HEIGHT


def answer_rows(height: float) -> list:
    """Centre rows of the upper and lower answer in a picture of this height."""
    return [y * height / REFERENCE_HEIGHT for y in CFG.raw["domande"]["answers"]]


def question_zone(height: float, number: int) -> tuple:
    """Rows every text of a question picture must stay in; on question 5 the yes and
    no buttons lie below question5_free."""
    look = CFG.raw["domande"]
    top, bottom = look["safe"]
    if number == 5:
        bottom = look["question5_free"]
    return (top * height / REFERENCE_HEIGHT, bottom * height / REFERENCE_HEIGHT)


def _background(cv: Canvas):
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])
    curved_band(cv, 70 * _k(cv), [CFG.colour("navy"), CFG.colour("blue")], bulge=14)
    bokeh(cv, [(W * 0.92, H * 0.30, 80, 0.35), (W * 0.04, H * 0.55, 56, 0.25)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.86, 9, 300, 0.4, 1.6), (H * 0.90, 7, 230, 2.2, 1.2),
                      (H * 0.95, 8, 330, 4.1, 2.0)], CFG.colour("teal"), 0.10)


def _card(cv: Canvas, box, radius=14, fill="white", alpha=1.0, edge=None, shadow=0.12):
    if shadow:
        cv.shadow(box, radius, 5, dy=2.5, alpha=shadow)
    sh = cv.shape((box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1))
    sh.rrect(box, radius, fill=255)
    sh.commit(CFG.colour(fill), alpha)
    if edge:
        sh = cv.shape((box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2))
        sh.rrect(box, radius, outline=255, width=1.0)
        sh.commit(CFG.colour(edge))


def _step(cv: Canvas, number: int):
    """'Domanda n di 6' at the left and six progress dots at the right."""
    look = CFG.raw["domande"]
    st = CFG.styles["step"]
    y = look["step_y"] * _k(cv)
    text = CFG.label("domande.passo").replace("{n}", str(number)).upper()
    cv.text(24, y + st.size * CAP / 2, text, st.face, st.size, st.colour, st.alpha, st.tracking)
    sh = cv.shape((196, y - 6, 300, y + 6))
    for i in range(6):
        cx = 226 + i * 13
        if i + 1 <= number:
            sh.circle(cx, y, 4.2 if i + 1 == number else 3.4, fill=255)
        else:
            sh.circle(cx, y, 3.4, outline=255, width=1.1)
    sh.commit(CFG.colour("teal"))


def _question_card(cv: Canvas, number: int, top: float, bottom: float, extra_key=None):
    """The card with the period and the question, its text centred in the card."""
    period, note = CFG.styles["period"], CFG.styles["question_note"]
    x, width = 30, cv.w - 60
    question = CFG.label(f"domanda.{number}")
    extra = CFG.label(extra_key) if extra_key else None

    def layout(cv_or_none, y, st):
        y = paragraph(cv_or_none, CFG.label("domande.periodo"), period, x, y, width, align="centre") + 6
        y = paragraph(cv_or_none, question, st, x, y, width, align="centre", balanced=True)
        if extra:
            y = paragraph(cv_or_none, extra, note, x, y + 8, width, align="centre", balanced=True)
        return y

    # the larger type when it fits, else the smaller one
    room = bottom - top - 16
    for name in ("question", "question_small"):
        st = CFG.styles[name]
        height = layout(None, 0, st)
        if height <= room:
            break
    else:
        raise ArtError(f"{cv.name}: question {number} needs {height:.0f} units, the card has {room:.0f}; "
                       "shorten it in content/autovalutazione.txt")
    _card(cv, (14, top, cv.w - 14, bottom))
    sh = cv.shape((cv.w / 2 - 30, top - 1, cv.w / 2 + 30, top + 4))
    sh.rrect((cv.w / 2 - 24, top, cv.w / 2 + 24, top + 3), 1.5, fill=255)
    sh.commit(CFG.colour("teal"))
    layout(cv, top + (bottom - top - height) / 2, st)


def _answer(cv: Canvas, number: int, which: str, centre: float, height: float):
    look = CFG.raw["domande"]
    x0, x1 = look["answer_box"]
    box = (x0, centre - height / 2, x1, centre + height / 2)
    _card(cv, box, radius=height / 2, alpha=0.96, edge="line", shadow=0.10)
    # the radio button lies at radio_x; a faint well marks its place at any size
    rx = look["radio_x"]
    sh = cv.shape((rx - 22, centre - 22, rx + 22, centre + 22))
    sh.circle(rx, centre, 20, fill=255)
    sh.commit(CFG.colour("sky"))
    label, detail = CFG.styles["answer"], CFG.styles["answer_detail"]
    tx = look["text_x"]
    width = x1 - 14 - tx
    text = CFG.label(f"risposta.{number}.{which}")
    sub = CFG.label(f"dettaglio.{number}.{which}")
    lines = len(wrap(runs_of(sub), detail, width))
    total = label.line + lines * detail.line
    if total > height - 4:
        raise ArtError(f"{cv.name}: the answer '{sub}' does not fit its box; shorten it")
    y = centre - total / 2
    y = paragraph(cv, text, label, tx, y, width)
    paragraph(cv, sub, detail, tx, y, width)


def draw_domanda(cv: Canvas, number: int):
    """One question picture: the step, the question card and (but for question 5)
    the two answers at the rows of the radio pair."""
    look = CFG.raw["domande"]
    k = _k(cv)
    _background(cv)
    _step(cv, number)
    if number == 5:
        top, bottom = look["question5_card"]
        _question_card(cv, 5, top * k, bottom * k, extra_key="spiegazione.5")
        hint = CFG.styles["hint"]
        text = CFG.label("invito.5")
        y = look["question5_hint"] * k
        tw = text_width(hint.face, hint.size, text)
        cv.text((cv.w - tw) / 2 - 9, y + hint.size * CAP / 2, text, hint.face, hint.size, hint.colour)
        sh = cv.shape(((cv.w + tw) / 2 - 6, y - 6, (cv.w + tw) / 2 + 12, y + 8))
        ax = (cv.w + tw) / 2 + 3
        sh.line([(ax - 4, y - 2), (ax, y + 2.5), (ax + 4, y - 2)], 1.8)
        sh.commit(CFG.colour("teal"))
        return
    top, bottom = look["card"]
    _question_card(cv, number, top * k, bottom * k)
    height = look["answer_height"] * k
    for which, centre in zip("ab", answer_rows(cv.h)):
        _answer(cv, number, which, centre, height)


# =============================================================================
# Result zones
# =============================================================================

def _traffic_light(cv: Canvas, cx, cy, lit: int):
    """A small three-lamp light, the lamp of the zone lit and the others dim."""
    box = (cx - 17, cy - 44, cx + 17, cy + 44)
    cv.shadow(box, 12, 4, dy=2, alpha=0.25)
    sh = cv.shape(box)
    sh.rrect(box, 12, fill=255)
    sh.commit(CFG.colour("navy"))
    for i, key in enumerate(("green", "yellow", "red")):
        ly = cy - 28 + i * 28
        c = CFG.colour(key)
        if i == lit:
            cv.shadow((cx - 11, ly - 11, cx + 11, ly + 11), 11, 4, alpha=0.8, colour=c, ellipse=True)
        sh = cv.shape((cx - 12, ly - 12, cx + 12, ly + 12))
        sh.circle(cx, ly, 10, fill=255)
        sh.commit(c if i == lit else mix(c, CFG.colour("navy"), 0.72))


def draw_zona(cv: Canvas, zone: str):
    look = CFG.raw["zone"]
    W, H = cv.w, cv.h
    stops = CFG.colour_list(look[zone])
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("mist")])
    hero_top, hero_bottom = look["hero"]
    curved_band(cv, hero_bottom, [CFG.colour("navy"), stops[1], stops[0]], bulge=16)
    bokeh(cv, [(W * 0.9, 120, 70, 0.10), (W * 0.1, 210, 40, 0.08)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.90, 9, 300, 0.4, 1.6), (H * 0.95, 7, 230, 2.2, 1.2)], CFG.colour("teal"), 0.10)

    _traffic_light(cv, 262, (hero_top + hero_bottom) / 2 + 4, {"verde": 0, "gialla": 1, "rossa": 2}[zone])
    label, name, title = CFG.styles["zone_label"], CFG.styles["zone_name"], CFG.styles["zone_title"]
    x = 24
    y = hero_top + 16
    cv.text(x, y + label.size * CAP, "RISULTATO", label.face, label.size, label.colour, label.alpha,
            label.tracking)
    y += label.line + 4
    cv.text(x, y + name.size * CAP + 2, CFG.label(f"zona.{zone}.nome"), name.face, name.size, name.colour)
    y += name.line + 6
    paragraph(cv, CFG.label(f"zona.{zone}.titolo"), title, x, y, 200)

    # what it means and what to do, on a white card
    text_st, tip_st = CFG.styles["zone_text"], CFG.styles["zone_tip"]
    m, pad = 16, 16
    width = W - 2 * m - 2 * pad
    tips_key = f"zona.{zone}.consigli"
    alarm_key = f"zona.{zone}.emergenza"

    def body(cv_or_none, top):
        y = paragraph(cv_or_none, CFG.label(f"zona.{zone}.testo"), text_st, m + pad, top, width)
        if tips_key in CFG.labels:
            for tip in (t.strip() for t in CFG.label(tips_key).split("|")):
                y += 8
                if cv_or_none is not None:
                    sh = cv_or_none.shape((m + pad, y + 2, m + pad + 14, y + 14))
                    sh.line([(m + pad + 2, y + 8.5), (m + pad + 5.5, y + 12), (m + pad + 12, y + 4.5)], 2.0)
                    sh.commit(stops[1])
                y = paragraph(cv_or_none, tip, tip_st, m + pad + 18, y, width - 18)
        return y

    card_top = hero_bottom + 16
    card_bottom = body(None, card_top + pad) + pad
    _card(cv, (m, card_top, W - m, card_bottom))
    body(cv, card_top + pad)
    y = card_bottom + 14

    if alarm_key in CFG.labels:
        # the emergency line: a red-edged box with a telephone
        alarm = CFG.styles["zone_alarm"]
        ax = m + pad + 34
        bottom = paragraph(None, CFG.label(alarm_key), alarm, ax, 0, W - m - pad - ax)
        box = (m, y, W - m, y + max(bottom, 30) + 2 * 12)
        _card(cv, box, radius=12, fill="alert_bg", edge="alert_edge", shadow=0.08)
        icon_disc(cv, "telefono", m + pad + 13, (box[1] + box[3]) / 2, 28,
                  [CFG.colour("#E66A5E"), CFG.colour("red")], shadow=False)
        paragraph(cv, CFG.label(alarm_key), alarm, ax, (box[1] + box[3]) / 2 - bottom / 2,
                  W - m - pad - ax)
        y = box[3] + 14

    note = CFG.styles["zone_note"]
    text = CFG.label("zona.nota")
    lines = wrap(runs_of(text), note, W - 2 * m - 22)
    ny = max(y, look["safe"][1] - len(lines) * note.line - 6)
    draw_icon(cv, "info", m + 8, ny + note.line / 2, 14, CFG.colour("ink_soft"))
    paragraph(cv, text, note, m + 22, ny, W - 2 * m - 22)


# =============================================================================
# Radio buttons
# =============================================================================

def draw_radio(cv: Canvas, on: bool):
    """The radio button of the kit's theme: a white disc in a ring; when selected the
    ring turns teal and a teal dot fills the middle."""
    look = CFG.raw["radio"]
    c = cv.w / 2
    r = c - 3
    cv.shadow((c - r, c - r, c + r, c + r), r, 1.6, dy=1.0, alpha=0.25, ellipse=True)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r, fill=255)
    sh.commit(CFG.colour("white"))
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r - 1.0, outline=255, width=2.0 if on else 1.6)
    sh.commit(CFG.colour(look["on"][1]) if on else CFG.colour(look["ring"]))
    if on:
        sh = cv.shape((0, 0, cv.w, cv.h))
        sh.circle(c, c, r * 0.55, fill=255)
        sh.commit(stops=CFG.colour_list(look["on"]))
