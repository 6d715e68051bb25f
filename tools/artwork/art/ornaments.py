"""Ornaments: the mascot Brezzolina, breeze strokes, curved bands, wave lines and
soft bokeh circles that the backgrounds are made of."""

from __future__ import annotations

import math

from .canvas import Canvas, Shape
from .config import CFG

def swirl(sh: Shape, x0, y, x1, r, width, up=True, ink=255):
    """A breeze stroke: a line leftwards from x0 to x1 that curls up (or down) and back."""
    pts = [(x0, y), (x1, y)]
    n = 48
    sign = -1 if up else 1
    for i in range(1, n + 1):
        t = i / n
        a = math.radians(270 * t)           # turning from the leftward heading
        rr = r * (1 - 0.35 * t)
        # centre of the curl sits r above (or below) the end of the line
        ccx, ccy = x1, y + sign * r
        pts.append((ccx - rr * math.sin(a), ccy - sign * rr * math.cos(a)))
    sh.line(pts, width, ink)


def draw_mascot(cv: Canvas, cx, cy, size, tail=(255, 255, 255, 255), tail_alpha=0.85, glow=None,
                edge=None):
    """Brezzolina: a small round breeze-cloud with a friendly face and curly wind tails."""
    S = size
    bx = cx + 0.10 * S          # the body sits right of centre, the tails to its left
    if glow:
        cv.shadow((bx - 0.45 * S, cy - 0.42 * S, bx + 0.45 * S, cy + 0.40 * S), 0, 0.12 * S,
                  alpha=0.55, colour=glow, ellipse=True)
    tails = cv.shape((cx - 0.62 * S, cy - 0.42 * S, cx + 0.2 * S, cy + 0.42 * S))
    w = 0.042 * S
    swirl(tails, bx - 0.30 * S, cy - 0.09 * S, cx - 0.36 * S, 0.095 * S, w, up=True)
    swirl(tails, bx - 0.30 * S, cy + 0.17 * S, cx - 0.28 * S, 0.075 * S, w * 0.85, up=False)
    tails.line([(bx - 0.34 * S, cy + 0.04 * S), (cx - 0.54 * S, cy + 0.04 * S)], w * 0.8)
    tails.commit(tail, tail_alpha)

    cv.shadow((bx - 0.36 * S, cy + 0.22 * S, bx + 0.38 * S, cy + 0.34 * S), 0, 0.04 * S,
              alpha=0.18, ellipse=True)
    def silhouette(grow):
        sh = cv.shape((bx - 0.50 * S, cy - 0.46 * S, bx + 0.52 * S, cy + 0.38 * S))
        for dx, dy, r in ((0.00, 0.02, 0.30), (-0.22, 0.10, 0.20), (0.25, 0.09, 0.21),
                          (-0.07, -0.15, 0.22), (0.14, -0.12, 0.19)):
            sh.circle(bx + dx * S, cy + dy * S, r * S + grow, fill=255)
        sh.rrect((bx - 0.41 * S - grow, cy + 0.02 * S - grow, bx + 0.45 * S + grow, cy + 0.30 * S + grow),
                 0.13 * S + grow, fill=255)
        return sh
    if edge:                    # a thin outline, for light backgrounds
        silhouette(0.012 * S).commit(edge, 0.45)
    silhouette(0).commit(stops=[(255, 255, 255, 255), (236, 249, 252, 255), (190, 232, 240, 255)])

    face = cv.shape((bx - 0.3 * S, cy - 0.12 * S, bx + 0.3 * S, cy + 0.16 * S), mode="RGBA")
    navy = CFG.colour("navy")
    cheek = CFG.colour("cheek")
    for side in (-1, 1):
        ex = bx + side * 0.105 * S
        face.ellipse((ex - 0.075 * S, cy + 0.045 * S, ex - 0.005 * S, cy + 0.095 * S) if side < 0 else
                     (ex + 0.005 * S, cy + 0.045 * S, ex + 0.075 * S, cy + 0.095 * S), fill=cheek)
        face.ellipse((ex - 0.036 * S, cy - 0.055 * S, ex + 0.036 * S, cy + 0.045 * S), fill=navy)
        face.circle(ex + 0.012 * S, cy - 0.025 * S, 0.015 * S, fill=(255, 255, 255, 255))
    face.arc(bx, cy + 0.035 * S, 0.065 * S, 25, 155, 0.024 * S, navy)
    face.commit()


def curved_band(cv: Canvas, bottom, stops, bulge=22):
    """A gradient band from the top of the picture whose foot bulges gently downwards."""
    sh = cv.shape((0, 0, cv.w, bottom + bulge))
    sh.rrect((-1, -1, cv.w + 1, bottom - bulge), 0, fill=255)
    sh.ellipse((-0.25 * cv.w, bottom - 3 * bulge, 1.25 * cv.w, bottom + bulge), fill=255)
    sh.commit(stops=stops)


def breeze_lines(cv: Canvas, lines, colour, alpha):
    """Long soft wave lines across the picture: (y, amplitude, wavelength, phase, width)."""
    reach = max(amp + width for _, amp, _, _, width in lines) + 1
    sh = cv.shape((0, min(l[0] for l in lines) - reach, cv.w, max(l[0] for l in lines) + reach))
    for y, amp, length, phase, width in lines:
        pts = [(x, y + amp * math.sin(2 * math.pi * x / length + phase))
               for x in [cv.w * i / 80 - 10 for i in range(0, 84)]]
        sh.line(pts, width, 255, caps=False)
    sh.commit(colour, alpha)


def bokeh(cv: Canvas, circles, colour):
    """Big faint soft-edged circles: (x, y, r, alpha)."""
    for x, y, r, a in circles:
        cv.shadow((x - r, y - r, x + r, y + r), r, max(1.0, r * 0.08), alpha=a, colour=colour, ellipse=True)

