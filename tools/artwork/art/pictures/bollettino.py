"""The pollen board: the table picture (the eleven taxa at the rows where the screen
puts its dots, headed columns for the four levels and the trend), the level dot and
the three trend signs. The screen draws no text in the table: this picture names
every row and column."""

from __future__ import annotations

from ..canvas import Canvas, mix
from ..config import CFG, ArtError
from ..ornaments import bokeh, breeze_lines
from ..text import CAP, paragraph, text_width

WHITE = (255, 255, 255, 255)


def row_centres(look) -> list:
    """Middle of each row: the dots are drawn with their top edge at the row's y."""
    return [y + look["dot"] / 2 for y in look["rows"]]


def _taxon(key) -> tuple:
    common, _, latin = CFG.label(f"taxon.{key}").partition("|")
    return common.strip(), latin.strip()


def draw_board(cv: Canvas):
    look = CFG.raw["bollettino"]
    W, H = cv.w, cv.h
    rows, taxa = look["rows"], look["taxa"]
    if len(rows) != len(taxa):
        raise ArtError("art.toml [bollettino]: rows and taxa differ in number")
    centres = row_centres(look)
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])
    bokeh(cv, [(W * 0.95, 40, 70, 0.3), (W * 0.02, 540, 60, 0.2)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.965, 6, 300, 0.4, 1.4), (H * 0.985, 5, 230, 2.2, 1.0)], CFG.colour("teal"), 0.10)

    # the table's card, from the headings to below the last row
    first_top = look["header_y"] + 8
    table = (6, 66, W - 6, centres[-1] + 20)
    cv.shadow(table, 12, 5, dy=2.5, alpha=0.12)
    sh = cv.shape((table[0] - 1, table[1] - 1, table[2] + 1, table[3] + 1))
    sh.rrect(table, 12, fill=255)
    sh.commit(CFG.colour("white"))

    # row bands: every other row tinted, edges midway between the rows
    edges = [first_top] + [(a + b) / 2 for a, b in zip(centres, centres[1:])] + [centres[-1] + 20]
    for i in range(len(centres)):
        if i % 2 == 0:
            cv.gradient((table[0], edges[i], table[2], edges[i + 1]), [CFG.colour("#EEF5FB")])
    # the columns: a faint band under the trend, a tinted well where each dot goes
    level_colours = CFG.colour_list(look["level_colours"])
    r = look["dot"] / 2 + 1.5
    for x, colour in zip(look["levels_x"], level_colours):
        sh = cv.shape((x - r - 1, first_top, x + r + 1, edges[-1]))
        for cy in centres:
            sh.circle(x, cy, r, outline=255, width=1.1)
        sh.commit(colour, 0.55)
    sx = look["trend_x"]
    sr = look["sign"] / 2 + 1.5
    sh = cv.shape((sx - sr - 1, first_top, sx + sr + 1, edges[-1]))
    for cy in rows:
        sh.circle(sx, cy + look["sign"] / 2, sr, outline=255, width=1.1)
    sh.commit(CFG.colour("line"))
    # a hairline between the names and the levels, and between the levels and the trend
    sh = cv.shape((0, first_top, W, edges[-1]))
    for x in (look["levels_x"][0] - 14, look["levels_x"][-1] + 22):
        sh.line([(x, first_top + 2), (x, edges[-1] - 4)], 0.8, caps=False)
    sh.commit(CFG.colour("line"))

    # headings: the taxa, the four levels (turned, the columns are narrow), the trend
    head = CFG.styles["board_header"]
    base = look["header_y"]
    cv.text(look["name_x"], base, CFG.label("bollettino.pollini").upper(), head.face, head.size, head.colour)
    levels = [t.strip() for t in CFG.label("bollettino.livelli").split("|")]
    if len(levels) != 4:
        raise ArtError("content/pollini.txt: 'bollettino.livelli' must name four levels")
    for x, text, colour in zip(look["levels_x"], levels, level_colours):
        # the word rises to the right from just left of the column's middle
        cv.text_turned(x - 2, base + 2, text, head.face, head.size, mix(colour, head.colour, 0.45), 55)
    text = CFG.label("bollettino.tendenza")
    tw = text_width(head.face, head.size, text)
    cv.text(sx - tw / 2, base, text, head.face, head.size, head.colour)
    sh = cv.shape((6, base + 5, W - 6, base + 8))
    sh.line([(12, base + 6.5), (W - 12, base + 6.5)], 1.0, caps=False)
    sh.commit(CFG.colour("teal"), 0.6)

    # the taxa, each with its scientific name under it
    name_st, latin_st = CFG.styles["board_taxon"], CFG.styles["board_latin"]
    name_w = look["levels_x"][0] - 14 - 2 - look["name_x"]
    for key, cy in zip(taxa, centres):
        common, latin = _taxon(key)
        if text_width(name_st.face, name_st.size, common) > name_w:
            raise ArtError(f"Regioni: the taxon name '{common}' is wider than its column ({name_w} units)")
        top = cy - (name_st.line + latin_st.line) / 2
        cv.text(look["name_x"], top + (name_st.line + name_st.size * CAP) / 2, common, name_st.face,
                name_st.size, name_st.colour)
        if latin:
            cv.text(look["name_x"], top + name_st.line + (latin_st.line + latin_st.size * CAP) / 2, latin,
                    latin_st.face, latin_st.size, latin_st.colour)

    # under the table: what the dots and arrows mean, the three signs with their names
    note = CFG.styles["board_note"]
    y = table[3] + 10
    signs = [t.strip() for t in CFG.label("bollettino.segni").split("|")]
    x = 16
    for kind, label in zip(("su", "giu", "uguale"), signs):
        draw_sign_at(cv, kind, x + 7, y + 7, 14)
        cv.text(x + 18, y + 7 + note.size * CAP / 2, label, note.face, note.size, note.colour)
        x += 18 + text_width(note.face, note.size, label) + 16
    y += 20
    paragraph(cv, CFG.label("bollettino.legenda"), note, 16, y, W - 32)


def draw_dot(cv: Canvas):
    """The level dot: a navy-teal glossy disc, the same in every column."""
    c = cv.w / 2
    r = c - 1.5
    cv.shadow((c - r, c - r, c + r, c + r), r, 1.0, dy=0.6, alpha=0.25, ellipse=True)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c, r, fill=255)
    sh.commit(stops=[CFG.colour("#2F8FD0"), CFG.colour("navy")])
    gloss = cv.shape((0, 0, cv.w, cv.h))
    gloss.ellipse((c - r * 0.6, c - r * 0.85, c + r * 0.6, c - r * 0.1), fill=255)
    gloss.commit(CFG.colour("white"), 0.3)


def draw_sign_at(cv: Canvas, kind: str, cx, cy, d):
    """A trend sign on a disc: up (rising), down (falling) or equals (steady)."""
    look = CFG.raw["bollettino"]
    colour = CFG.colour({"su": look["rising"], "giu": look["falling"], "uguale": look["steady"]}[kind])
    r = d / 2
    sh = cv.shape((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    sh.circle(cx, cy, r, fill=255)
    sh.commit(stops=[mix(colour, WHITE, 0.2), colour])
    sh = cv.shape((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    k = d / 25
    w = 2.6 * k
    if kind == "uguale":
        sh.line([(cx - 5.5 * k, cy - 3 * k), (cx + 5.5 * k, cy - 3 * k)], w)
        sh.line([(cx - 5.5 * k, cy + 3 * k), (cx + 5.5 * k, cy + 3 * k)], w)
    else:
        up = -1 if kind == "su" else 1
        sh.line([(cx, cy - 6.5 * k * up), (cx, cy + 6.5 * k * up)], w)
        sh.line([(cx - 5 * k, cy + 1 * k * up), (cx, cy + 6.5 * k * up), (cx + 5 * k, cy + 1 * k * up)], w)
    sh.commit(WHITE)


def draw_sign(cv: Canvas, kind: str):
    cv.shadow((2, 2, cv.w - 2, cv.h - 2), cv.w / 2, 1.0, dy=0.6, alpha=0.25, ellipse=True)
    draw_sign_at(cv, kind, cv.w / 2, cv.h / 2, cv.w - 3)
