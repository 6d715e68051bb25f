"""Canvas: drawing in content units at one scale.

A Canvas is one variant of a picture (content units times the scale, in pixels);
it draws gradients, soft shadows and text and remembers where every text went, so
the picture can be refused when a text leaves the rows the app keeps readable.
A Shape is antialiased vector drawing over a patch of a canvas."""

from __future__ import annotations

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .config import ArtError
from .text import drawn_width, font, px_size

def composite(dst: Image.Image, src: Image.Image, x: int, y: int):
    """Alpha-composites src onto dst at (x, y), clipping at dst's edges."""
    if x < 0 or y < 0:
        src = src.crop((max(0, -x), max(0, -y), src.width, src.height))
        x, y = max(0, x), max(0, y)
    if x >= dst.width or y >= dst.height or src.width == 0 or src.height == 0:
        return
    if x + src.width > dst.width or y + src.height > dst.height:
        src = src.crop((0, 0, min(src.width, dst.width - x), min(src.height, dst.height - y)))
    dst.alpha_composite(src, (x, y))


def soft(mask: Image.Image, radius: float) -> Image.Image:
    """Gaussian blur; wide blurs run on a reduced copy, which looks the same and is quicker."""
    f = max(1, min(8, int(radius / 4)))
    if f == 1:
        return mask.filter(ImageFilter.GaussianBlur(radius))
    small = mask.reduce(f).filter(ImageFilter.GaussianBlur(radius / f))
    return small.resize(mask.size, Image.BILINEAR)


def mix(a, b, t) -> tuple:
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


def gradient_image(size, stops) -> Image.Image:
    """A vertical gradient through evenly spaced colour stops."""
    w, h = size
    n = len(stops) - 1
    rows = bytearray()
    for y in range(h):
        t = (y + 0.5) / h if h else 0.0
        i = min(int(t * n), n - 1) if n else 0
        c = mix(stops[i], stops[min(i + 1, n)], t * n - i) if n else stops[0]
        rows += bytes(c)
    column = Image.frombytes("RGBA", (1, h), bytes(rows))
    return column.resize((w, h), Image.NEAREST)


class Canvas:
    def __init__(self, name, w, h, s, background=None):
        self.name, self.w, self.h, self.s = name, w, h, s
        self.im = Image.new("RGBA", (round(w * s), round(h * s)), background or (0, 0, 0, 0))
        self.texts = []     # (x0, y0, x1, y1, text) of every text drawn, in units

    def px(self, v) -> int:
        return round(v * self.s)

    def gradient(self, box, stops, alpha=1.0):
        x0, y0, x1, y1 = (self.px(v) for v in box)
        if x1 <= x0 or y1 <= y0:
            return
        g = gradient_image((x1 - x0, y1 - y0), stops)
        if alpha < 1.0:
            g.putalpha(g.getchannel("A").point(lambda v: round(v * alpha)))
        composite(self.im, g, x0, y0)

    def shape(self, box, mode="L") -> "Shape":
        return Shape(self, box, mode)

    def shadow(self, box, radius, blur, dy=0.0, alpha=0.3, colour=(0, 0, 0, 255), ellipse=False):
        """A soft blurred shadow (or glow) of a rounded box."""
        s = self.s
        pad = blur * 2.5
        ox, oy = math.floor((box[0] - pad) * s), math.floor((box[1] - pad + dy) * s)
        w = math.ceil((box[2] + pad) * s) - ox
        h = math.ceil((box[3] + pad + dy) * s) - oy
        mask = Image.new("L", (w, h), 0)
        d = ImageDraw.Draw(mask)
        inner = [box[0] * s - ox, (box[1] + dy) * s - oy, box[2] * s - ox, (box[3] + dy) * s - oy]
        if ellipse:
            d.ellipse(inner, fill=round(255 * alpha))
        else:
            d.rounded_rectangle(inner, radius=radius * s, fill=round(255 * alpha))
        mask = soft(mask, blur * s)
        layer = Image.new("RGBA", (w, h), colour[:3] + (0,))
        layer.putalpha(mask)
        composite(self.im, layer, ox, oy)

    def text(self, x, baseline, text, face, size, colour, alpha=1.0, tracking=0.0):
        """One run of text with its left end at x on the baseline."""
        if tracking:
            for ch in text:
                self.text(x, baseline, ch, face, size, colour, alpha)
                x += drawn_width(face, size, ch, self.s) + tracking
            return
        f = font(face, px_size(size, self.s))
        px, py = self.px(x), self.px(baseline)
        l, t, r, b = f.getbbox(text, anchor="ls")
        if r <= l:
            return
        mask = Image.new("L", (r - l + 2, b - t + 2), 0)
        ImageDraw.Draw(mask).text((1 - l, 1 - t), text, font=f, fill=255, anchor="ls")
        a = colour[3] * alpha / 255
        if a < 1.0:
            mask = mask.point(lambda v: round(v * a))
        layer = Image.new("RGBA", mask.size, colour[:3] + (0,))
        layer.putalpha(mask)
        composite(self.im, layer, px + l - 1, py + t - 1)
        s = self.s
        self.texts.append(((px + l) / s, (py + t) / s, (px + r) / s, (py + b) / s, text))

    def text_turned(self, x, baseline, text, face, size, colour, angle):
        """One run of text turned anticlockwise by angle degrees about the left end
        of its baseline (x, baseline)."""
        f = font(face, px_size(size, self.s))
        half = math.ceil((f.getlength(text) + size * self.s) * 1.1)
        mask = Image.new("L", (2 * half, 2 * half), 0)
        ImageDraw.Draw(mask).text((half, half), text, font=f, fill=255, anchor="ls")
        mask = mask.rotate(angle, resample=Image.BICUBIC, center=(half, half))
        box = mask.getbbox()
        if not box:
            return
        layer = Image.new("RGBA", mask.size, colour[:3] + (0,))
        layer.putalpha(mask if colour[3] == 255 else mask.point(lambda v: round(v * colour[3] / 255)))
        ox, oy = self.px(x) - half, self.px(baseline) - half
        composite(self.im, layer, ox, oy)
        s = self.s
        self.texts.append(((ox + box[0]) / s, (oy + box[1]) / s, (ox + box[2]) / s, (oy + box[3]) / s, text))

    def check_texts(self, zone):
        """Every text inside the picture and within the rows the app keeps readable."""
        top, bottom = zone if zone else (0, self.h)
        slack = 1.0 / self.s
        for x0, y0, x1, y1, text in self.texts:
            where = None
            if x0 < -slack or x1 > self.w + slack:
                where = f"spans x {x0:.0f}..{x1:.0f}, outside 0..{self.w}"
            elif y0 < top - slack or y1 > bottom + slack:
                where = f"spans rows {y0:.0f}..{y1:.0f}, outside {top}..{bottom}"
            if where:
                raise ArtError(f"{self.name} at {self.s}x: the text '{text}' {where}; "
                               "shorten the text or change the layout in art.toml")


class Shape:
    """Antialiased vector drawing over a patch of the canvas, in content units.

    Drawn finer (ss times) and then reduced. mode "L" draws a coverage mask that
    commit() fills with a colour or a gradient (ink 255 draws, 0 cuts out); mode
    "RGBA" draws opaque colours directly, painter style."""

    def __init__(self, cv: Canvas, box, mode="L"):
        s = cv.s
        self.cv, self.mode = cv, mode
        self.ss = 4 if s < 2 else 2
        self.x0, self.y0 = math.floor(box[0] * s), math.floor(box[1] * s)
        w = max(1, math.ceil(box[2] * s) - self.x0)
        h = max(1, math.ceil(box[3] * s) - self.y0)
        self.size = (w, h)
        self.im = Image.new(mode, (w * self.ss, h * self.ss), 0 if mode == "L" else (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)
        self.k = s * self.ss

    def p(self, x, y) -> tuple:
        s = self.cv.s
        return ((x * s - self.x0) * self.ss, (y * s - self.y0) * self.ss)

    def ink(self, c):
        """Masks take a coverage (255 draws, 0 cuts out); RGBA shapes take a colour."""
        if self.mode == "L":
            return 255 if c is None else int(c)
        return tuple(c)

    def w(self, width) -> int:
        return max(1, round(width * self.k))

    def ellipse(self, box, fill=None, outline=None, width=0.0):
        if outline is not None:
            h = width / 2
            self.d.ellipse(self.p(box[0] - h, box[1] - h) + self.p(box[2] + h, box[3] + h),
                           outline=self.ink(outline), width=self.w(width))
        if fill is not None:
            self.d.ellipse(self.p(box[0], box[1]) + self.p(box[2], box[3]), fill=self.ink(fill))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0.0):
        if outline is not None:
            self.ellipse((cx - r, cy - r, cx + r, cy + r), outline=outline, width=width)
        if fill is not None:
            self.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill)

    def rrect(self, box, r, fill=None, outline=None, width=0.0):
        if fill is not None:
            self.d.rounded_rectangle(self.p(box[0], box[1]) + self.p(box[2], box[3]),
                                     radius=r * self.k, fill=self.ink(fill))
        if outline is not None:
            h = width / 2
            self.d.rounded_rectangle(self.p(box[0] - h, box[1] - h) + self.p(box[2] + h, box[3] + h),
                                     radius=(r + h) * self.k, outline=self.ink(outline),
                                     width=self.w(width))

    def polygon(self, pts, fill=None):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=self.ink(fill))

    def pieslice(self, cx, cy, r, a0, a1, fill=None):
        self.d.pieslice(self.p(cx - r, cy - r) + self.p(cx + r, cy + r), a0, a1, fill=self.ink(fill))

    def line(self, pts, width, colour=None, caps=True):
        """A polyline with round joints (and round caps unless caps is False)."""
        ink, w = self.ink(colour), self.w(width)
        pp = [self.p(x, y) for x, y in pts]
        for a, b in zip(pp, pp[1:]):
            self.d.line([a, b], fill=ink, width=w)
        r = (w - 1) / 2
        ends = pp if caps else pp[1:-1]
        if w > 2:
            for x, y in ends:
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=ink)

    def arc(self, cx, cy, r, a0, a1, width, colour=None, r_end=None):
        """An arc (angles in degrees, clockwise on screen), optionally spiralling to r_end."""
        r_end = r if r_end is None else r_end
        n = max(8, int(abs(a1 - a0) / 4))
        pts = []
        for i in range(n + 1):
            t = i / n
            a = math.radians(a0 + (a1 - a0) * t)
            rr = r + (r_end - r) * t
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.line(pts, width, colour)

    def reduced(self) -> Image.Image:
        return self.im.resize(self.size, Image.BOX) if self.ss > 1 else self.im

    def commit(self, fill=None, alpha=1.0, stops=None):
        """Puts the shape on the canvas: a mask filled with a colour or gradient stops."""
        img = self.reduced()
        if self.mode == "L":
            if stops:
                layer = gradient_image(img.size, stops)
                mask = ImageChops.multiply(img, layer.getchannel("A"))
                layer.putalpha(mask if alpha >= 1.0 else mask.point(lambda v: round(v * alpha)))
            else:
                c = fill or (255, 255, 255, 255)
                layer = Image.new("RGBA", img.size, c[:3] + (0,))
                a = c[3] * alpha / 255
                layer.putalpha(img if a >= 1.0 else img.point(lambda v: round(v * a)))
        else:
            layer = img
            if alpha < 1.0:
                layer.putalpha(layer.getchannel("A").point(lambda v: round(v * alpha)))
        composite(self.cv.im, layer, self.x0, self.y0)


