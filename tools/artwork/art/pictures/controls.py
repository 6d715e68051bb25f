"""Controls and frame pieces: buttons (pill and round), the check box, the
confirmation caption, the title bar's shadow, the generic background and the tab bar."""

from __future__ import annotations

from ..canvas import Canvas, Shape
from ..config import CFG, ArtError
from ..icons import draw_icon
from ..ornaments import bokeh, breeze_lines
from ..text import CAP, fit_style, paragraph, runs_of, text_width, wrap_balanced

def chevron(sh: Shape, cx, cy, size, direction, width, ink=255):
    d = size / 2
    if direction == "right":
        pts = [(cx - d / 2, cy - d), (cx + d / 2, cy), (cx - d / 2, cy + d)]
    elif direction == "left":
        pts = [(cx + d / 2, cy - d), (cx - d / 2, cy), (cx + d / 2, cy + d)]
    else:
        pts = [(cx - d, cy - d / 2), (cx, cy + d / 2), (cx + d, cy - d / 2)]
    sh.line(pts, width, ink)


def draw_pill(cv: Canvas, label_key, style_name, fill_key, pressed, arrow=False, icon=None):
    """A rounded button with a label; the pressed one is darker and sits lower."""
    W, H = cv.w, cv.h
    look = CFG.raw["buttons"]
    stops = CFG.colour_list(look[fill_key + ("_pressed" if pressed else "")])
    lift = 1.5 if pressed else 0.0
    body = (3, 2 + lift, W - 3, H - 5 + lift)
    r = (body[3] - body[1]) / 2
    if pressed:
        cv.shadow(body, r, 1.2, dy=0.6, alpha=0.28)
    else:
        cv.shadow(body, r, 2.4, dy=2.2, alpha=0.35)
    sh = cv.shape(body)
    sh.rrect(body, r, fill=255)
    sh.commit(stops=stops)
    # a gloss on the upper half, or an inner shade at the top when pressed
    gloss = cv.shape(body)
    gloss.rrect((body[0] + 2, body[1] + 1.5, body[2] - 2, (body[1] + body[3]) / 2), r - 2, fill=255)
    gloss.commit(CFG.colour("white"), 0.07 if pressed else 0.16)
    if pressed:
        shade = cv.shape(body)
        shade.rrect(body, r, fill=255)
        shade.rrect((body[0] + 0.5, body[1] + 2.2, body[2] - 0.5, body[3]), r, fill=0)
        shade.commit((0, 0, 0, 255), 0.35)
    edge = cv.shape((0, 0, W, H))
    edge.rrect(body, r, outline=255, width=0.8)
    edge.commit((0, 0, 0, 255), 0.22)

    st = CFG.styles[style_name]
    text = CFG.label(label_key)
    extra = 0.0
    if arrow:
        extra = 2 * r * 0.62 + 10
    if icon:
        extra = 22
    st = fit_style(st, text, body[2] - body[0] - 2 * r * 0.6 - extra)
    tw = text_width(st.face, st.size, text)
    total = tw + extra
    x = (W - total) / 2 + (extra if icon else 0.0)
    cy = (body[1] + body[3]) / 2
    alpha = 0.86 if pressed else 1.0
    cv.text(x, cy + st.size * CAP / 2, text, st.face, st.size, st.colour, alpha)
    if icon:
        draw_icon(cv, icon, x - 13, cy, 18, CFG.colour("white"), alpha)
    if arrow:
        ar = r * 0.62
        ax = x + tw + 10 + ar
        sh = cv.shape((ax - ar - 1, cy - ar - 1, ax + ar + 1, cy + ar + 1))
        sh.circle(ax, cy, ar, fill=255)
        sh.line([(ax - ar * 0.45, cy), (ax + ar * 0.42, cy)], 2.2, 0)
        sh.line([(ax + ar * 0.05, cy - ar * 0.42), (ax + ar * 0.45, cy), (ax + ar * 0.05, cy + ar * 0.42)],
                2.2, 0)
        sh.commit(CFG.colour("white"), alpha)


def draw_round(cv: Canvas, direction, pressed):
    """The round back / down button of the navy title bar."""
    c = cv.w / 2
    r = 15.5
    dy = 0.6 if pressed else 0.0
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, fill=255)
    sh.commit((0, 0, 0, 255) if pressed else CFG.colour("white"), 0.32 if pressed else 0.15)
    sh = cv.shape((0, 0, cv.w, cv.h))
    sh.circle(c, c + dy, r, outline=255, width=1.2)
    sh.commit(CFG.colour("white"), 0.32 if pressed else 0.55)
    sh = cv.shape((0, 0, cv.w, cv.h))
    if direction == "left":
        chevron(sh, c - 1, c + dy, 14, "left", 2.8)
    else:
        chevron(sh, c, c + 1 + dy, 14, "down", 2.8)
    sh.commit(CFG.colour("#C3D2E6") if pressed else CFG.colour("white"))


def draw_checkbox(cv: Canvas, on):
    box = (4, 3.5, 32, 31.5)
    cv.shadow(box, 7, 1.6, dy=1.2, alpha=0.25)
    sh = cv.shape(box)
    sh.rrect(box, 7, fill=255)
    if on:
        sh.commit(stops=[CFG.colour("#35C2B6"), CFG.colour("teal")])
        tick = cv.shape(box)
        tick.line([(11, 18.2), (16, 23.2), (25.2, 12.4)], 3.4)
        tick.commit(CFG.colour("white"))
        edge_colour, edge_alpha = CFG.colour("#117069"), 0.8
    else:
        sh.commit(CFG.colour("white"))
        edge_colour, edge_alpha = CFG.colour("#7D93B0"), 1.0
    edge = cv.shape((0, 0, cv.w, cv.h))
    edge.rrect((box[0] + 0.8, box[1] + 0.8, box[2] - 0.8, box[3] - 0.8), 6.2, outline=255, width=1.6)
    edge.commit(edge_colour, edge_alpha)


def draw_caption(cv: Canvas):
    st = CFG.styles["caption"]
    runs = runs_of(CFG.label("conferma"))
    lines = wrap_balanced(runs, st, cv.w - 4)
    if len(lines) > 2:
        raise ArtError("Comfermo: the confirmation text needs more than two lines; shorten 'conferma'")
    top = (cv.h - len(lines) * st.line) / 2
    paragraph(cv, runs, st, 2, top, cv.w - 4, balanced=True)


def draw_shadow(cv: Canvas):
    """Dark at the top, fading out quickly and then gently to nothing at the foot."""
    stops = [(0, 0, 0, round(150 * (1 - i / 10) ** 2.2)) for i in range(11)]
    cv.gradient((0, 0, cv.w, cv.h), stops)


def draw_fondo(cv: Canvas):
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])
    bokeh(cv, [(W * 0.92, H * 0.08, 90, 0.35), (W * 0.05, H * 0.45, 60, 0.25),
               (W * 0.75, H * 0.78, 70, 0.25)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.84, 10, 300, 0.4, 1.6), (H * 0.88, 8, 230, 2.2, 1.2),
                      (H * 0.93, 9, 330, 4.1, 2.0)], CFG.colour("teal"), 0.10)


def draw_tab_bar(cv: Canvas):
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), CFG.colour_list(CFG.raw["tab_bar"]["fill"]))
    cv.gradient((0, 0, W, 1), [CFG.colour("#4B7CC0")], alpha=0.8)
    cv.gradient((0, 1, W, 2), [CFG.colour("white")], alpha=0.06)


def draw_tab_highlight(cv: Canvas, part):
    """One of the three slices of the selected-tab highlight, cut from one 60-wide pill
    so that they join seamlessly; the middle slice is the same in every column."""
    ox = -20 * part
    body = (ox + 3, 4, ox + 57, 46)
    sh = cv.shape((ox, 0, ox + 60, 50))
    sh.rrect(body, 11, fill=255)
    sh.commit(stops=[(255, 255, 255, 62), (255, 255, 255, 34), (120, 220, 230, 26)])
    sh = cv.shape((ox, 0, ox + 60, 50))
    sh.rrect(body, 11, outline=255, width=1.0)
    sh.commit(CFG.colour("white"), 0.22)


def draw_tab_icon(cv: Canvas, name, on):
    if on:
        cv.shadow((8, 8, 24, 24), 8, 3.5, alpha=0.45, colour=CFG.colour("icon_on"), ellipse=True)
    draw_icon(cv, name, 16, 16, 30, CFG.colour("icon_on" if on else "icon_idle"), bold=1.05 if on else 1.0)

