"""Icons: drawn on a 32 x 32 grid and scaled to any size. They are coverage masks,
so one drawing serves every colour; ICONS names them for the texts and pictures."""

from __future__ import annotations

import math

from .canvas import Canvas, Shape
from .config import ArtError

class Pen:
    """Draws on a Shape in the 32-unit grid of an icon centred at (cx, cy)."""

    def __init__(self, sh: Shape, cx, cy, size):
        self.sh, self.k = sh, size / 32
        self.ox, self.oy = cx - 16 * self.k, cy - 16 * self.k

    def P(self, x, y):
        return (self.ox + x * self.k, self.oy + y * self.k)

    def line(self, pts, w, ink=255):
        self.sh.line([self.P(x, y) for x, y in pts], w * self.k, ink)

    def circle(self, x, y, r, fill=None, w=0.0):
        cx, cy = self.P(x, y)
        if w:
            self.sh.circle(cx, cy, r * self.k, outline=fill if fill is not None else 255, width=w * self.k)
        else:
            self.sh.circle(cx, cy, r * self.k, fill=255 if fill is None else fill)

    def rrect(self, x0, y0, x1, y1, r, w=0.0, ink=255):
        box = self.P(x0, y0) + self.P(x1, y1)
        if w:
            self.sh.rrect(box, r * self.k, outline=ink, width=w * self.k)
        else:
            self.sh.rrect(box, r * self.k, fill=ink)

    def polygon(self, pts, ink=255):
        self.sh.polygon([self.P(x, y) for x, y in pts], ink)

    def pieslice(self, x, y, r, a0, a1, ink=255):
        cx, cy = self.P(x, y)
        self.sh.pieslice(cx, cy, r * self.k, a0, a1, ink)

    def arc(self, x, y, r, a0, a1, w, ink=255):
        cx, cy = self.P(x, y)
        self.sh.arc(cx, cy, r * self.k, a0, a1, w * self.k, ink)


def icon_info(p: Pen, bold):
    p.circle(16, 16, 12.5, w=2.3 * bold)
    p.circle(16, 10.2, 1.9 * bold)
    p.line([(16, 14.6), (16, 22.4)], 3.0 * bold)


def icon_autovaluta(p: Pen, bold):
    p.rrect(7.5, 6.5, 24.5, 28.5, 3, w=2.2 * bold)
    p.rrect(11.5, 3.5, 20.5, 9.0, 2)
    p.line([(11.5, 18.0), (15.0, 21.8), (21.0, 14.0)], 2.6 * bold)


def icon_rischio(p: Pen, bold):
    p.arc(16, 21, 11.5, 180, 360, 2.6 * bold)
    for a in (215, 270, 325):
        r = math.radians(a)
        p.line([(16 + 7.4 * math.cos(r), 21 + 7.4 * math.sin(r)),
                (16 + 8.9 * math.cos(r), 21 + 8.9 * math.sin(r))], 1.6 * bold)
    p.line([(16, 21), (22.4, 13.8)], 2.4 * bold)
    p.circle(16, 21, 2.7)
    p.line([(4.5, 25.5), (27.5, 25.5)], 2.0 * bold)


def icon_memo(p: Pen, bold):
    p.pieslice(9.2, 9.4, 4.6, 135, 315)
    p.pieslice(22.8, 9.4, 4.6, 225, 405)
    p.circle(16, 17.5, 12.2, fill=0)
    p.circle(16, 17.5, 9.6, w=2.2 * bold)
    p.line([(16, 17.5), (16, 12.2)], 2.1 * bold)
    p.line([(16, 17.5), (19.8, 19.6)], 2.1 * bold)
    p.line([(10.2, 25.2), (8.4, 28.0)], 2.0 * bold)
    p.line([(21.8, 25.2), (23.6, 28.0)], 2.0 * bold)


def icon_avviso(p: Pen, bold):
    p.line([(16, 5.5), (27.5, 26), (4.5, 26), (16, 5.5)], 2.4 * bold)
    p.line([(16, 12.5), (16, 19)], 2.8 * bold)
    p.circle(16, 22.6, 1.7 * bold)


def icon_telefono(p: Pen, bold):
    p.rrect(10, 4, 22, 28, 3, w=2.2 * bold)
    p.line([(14.5, 7.6), (17.5, 7.6)], 1.6 * bold)
    p.circle(16, 24.2, 1.5 * bold)


def icon_lucchetto(p: Pen, bold):
    p.arc(16, 13.5, 5.6, 180, 360, 2.6 * bold)
    p.line([(10.4, 13.5), (10.4, 15.5)], 2.6 * bold)
    p.line([(21.6, 13.5), (21.6, 15.5)], 2.6 * bold)
    p.rrect(7.5, 14.5, 24.5, 28, 3)
    p.circle(16, 20.2, 1.9, fill=0)
    p.line([(16, 20.5), (16, 24)], 1.8, ink=0)


def icon_polline(p: Pen, bold):
    for i in range(6):
        a = math.radians(i * 60 - 90)
        p.circle(16 + 6.6 * math.cos(a), 15 + 6.6 * math.sin(a), 4.1)
    p.circle(16, 15, 3.6, fill=0)
    p.circle(16, 15, 2.0)
    p.line([(16, 22), (16, 29)], 2.0 * bold)


def icon_campana(p: Pen, bold):
    pts = [(8.5, 22.5), (9.2, 14.5)]
    for i in range(13):
        a = math.radians(180 + i * 15)
        pts.append((16 + 6.8 * math.cos(a), 14.5 + 7.3 * math.sin(a)))
    pts += [(22.8, 14.5), (23.5, 22.5), (26.5, 25), (5.5, 25)]
    p.polygon(pts)
    p.circle(16, 27.3, 2.3)
    p.circle(16, 5.2, 1.7)


def icon_cestino(p: Pen, bold):
    p.line([(6.5, 9), (25.5, 9)], 2.4 * bold)
    p.rrect(12.5, 5, 19.5, 9, 1.2, w=1.8 * bold)
    p.line([(9, 11.5), (10.5, 27), (21.5, 27), (23, 11.5)], 2.2 * bold)
    for x0, x1 in ((13.2, 13.6), (16, 16), (18.8, 18.4)):
        p.line([(x0, 14.5), (x1, 23.5)], 1.6 * bold)


def icon_busta(p: Pen, bold):
    p.rrect(5, 8.5, 27, 24.5, 2.2, w=2.2 * bold)
    p.line([(6, 10), (16, 18), (26, 10)], 2.0 * bold)


def icon_consiglio(p: Pen, bold):
    p.rrect(4.5, 5.5, 27.5, 22.5, 5, w=2.2 * bold)
    p.polygon([(9, 21), (9, 28), (16, 21.5)])
    p.line([(16, 9.5), (16, 18.5)], 2.6 * bold)
    p.line([(11.5, 14), (20.5, 14)], 2.6 * bold)


def icon_scudo(p: Pen, bold):
    pts = [(16, 4), (26, 7.8), (25.4, 16.5), (21.5, 23.5), (16, 28), (10.5, 23.5), (6.6, 16.5), (6, 7.8)]
    p.line(pts + [pts[0]], 2.2 * bold)
    p.line([(11.5, 16), (14.8, 19.4), (20.8, 12.2)], 2.4 * bold)


def icon_spunta(p: Pen, bold):
    p.line([(7, 16.5), (13.5, 23), (25.5, 9.5)], 3.6 * bold)


def icon_archivio(p: Pen, bold):
    p.rrect(5, 6, 27, 12, 2, w=2.2 * bold)
    p.line([(7, 13), (7, 26), (25, 26), (25, 13)], 2.2 * bold)
    p.line([(12.5, 17.5), (19.5, 17.5)], 2.4 * bold)


def icon_piu(p: Pen, bold):
    p.line([(16, 7), (16, 25)], 3.4 * bold)
    p.line([(7, 16), (25, 16)], 3.4 * bold)


def icon_esclamativo(p: Pen, bold):
    p.line([(16, 7.5), (16, 18.5)], 4.0 * bold)
    p.circle(16, 24.2, 2.4 * bold)


ICONS = {
    "info": icon_info, "autovaluta": icon_autovaluta, "rischio": icon_rischio,
    "memo": icon_memo, "sveglia": icon_memo, "avviso": icon_avviso, "telefono": icon_telefono,
    "lucchetto": icon_lucchetto, "polline": icon_polline, "campana": icon_campana,
    "cestino": icon_cestino, "busta": icon_busta, "consiglio": icon_consiglio, "scudo": icon_scudo,
    "spunta": icon_spunta, "archivio": icon_archivio, "piu": icon_piu, "esclamativo": icon_esclamativo,
}


def draw_icon(cv: Canvas, name, cx, cy, size, colour, alpha=1.0, bold=1.0):
    if name not in ICONS:
        raise ArtError(f"{cv.name}: unknown icon '{name}' (known: {', '.join(sorted(ICONS))})")
    sh = cv.shape((cx - size / 2 - 1, cy - size / 2 - 1, cx + size / 2 + 1, cy + size / 2 + 1))
    ICONS[name](Pen(sh, cx, cy, size), bold)
    sh.commit(colour, alpha)


def icon_disc(cv: Canvas, name, cx, cy, d, stops, icon_colour=(255, 255, 255, 255), shadow=True):
    """An icon in white on a round gradient badge."""
    r = d / 2
    if shadow:
        cv.shadow((cx - r, cy - r, cx + r, cy + r), r, 2.0, dy=1.5, alpha=0.22, ellipse=True)
    sh = cv.shape((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    sh.circle(cx, cy, r, fill=255)
    sh.commit(stops=stops)
    draw_icon(cv, name, cx, cy, d * 0.62, icon_colour)

