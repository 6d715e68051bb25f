"""The pollen flow's choice pictures: the region map (its buttons' places left plain,
a map of Italy's twenty regions drawn from the provinces' boundaries below them), the
twenty region buttons with their regions' outlines, and the mode choice naming the
automatic and the manual mode beside the two radio buttons."""

from __future__ import annotations

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .. import geo
from ..canvas import Canvas, composite
from ..config import CFG, ArtError
from ..ornaments import bokeh, breeze_lines
from ..text import CAP, paragraph, runs_of, text_width, wrap, wrap_balanced

WHITE = (255, 255, 255, 255)


def button_boxes() -> list:
    """(region, box) of each button, down the left column and then the right one."""
    look = CFG.raw["regioni"]
    w, h = look["button"]
    per_column = (len(look["buttons"]) + 1) // 2
    out = []
    for i, (name, _, _) in enumerate(look["buttons"]):
        x = look["columns_x"][i // per_column]
        y = look["rows_top"] + (i % per_column) * look["row_step"]
        out.append((name, (x, y, x + w, y + h)))
    return out


def _italy(cv: Canvas, box, palette, alpha=1.0, borders=0.6, coast=None):
    """All the regions fitted into box, each filled with a colour of the palette so that
    neighbours differ (one colour when the palette has one), white borders of the given
    width between regions, and optionally a coast line of that colour.

    Drawn as a raster of region numbers at a finer resolution, so a border is wherever
    two regions meet, not the outlines of the provinces they are made of."""
    shapes = geo.regions()
    names = sorted(shapes)
    area = geo.bounds([p for polys in shapes.values() for p in polys])
    project = geo.Projection(area, box)
    ss = 4 if cv.s < 2 else 2
    k = cv.s * ss
    ox, oy = math.floor(box[0] * cv.s), math.floor(box[1] * cv.s)
    w, h = math.ceil(box[2] * cv.s) - ox, math.ceil(box[3] * cv.s) - oy
    ids = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(ids)

    def px(lon, lat):
        x, y = project(lon, lat)
        return (x * k - ox * ss, y * k - oy * ss)

    for number, name in enumerate(names, 1):
        for poly in shapes[name]:
            d.polygon([px(*p) for p in poly[0]], fill=number)
            for hole in poly[1:]:
                d.polygon([px(*p) for p in hole], fill=0)
    colours = geo.colouring(len(palette)) if len(palette) > 1 else {n: 0 for n in names}
    lut = [0, 0, 0] * 256
    for number, name in enumerate(names, 1):
        lut[3 * number:3 * number + 3] = CFG.colour(palette[colours[name]])[:3]
    land = ids.point(lambda v: 255 if v else 0)
    picture = ids.copy()
    picture.putpalette(lut)
    picture = picture.convert("RGBA")
    size = max(3, round(borders * k) | 1)
    if borders:
        high, low = ids.filter(ImageFilter.MaxFilter(size)), ids.filter(ImageFilter.MinFilter(size))
        inner = ImageChops.multiply(ImageChops.difference(high, low).point(lambda v: 255 if v else 0),
                                    low.point(lambda v: 255 if v else 0))
        picture.paste((255, 255, 255, 255), mask=inner)
    if coast:
        edge = ImageChops.subtract(land, land.filter(ImageFilter.MinFilter(size)))
        picture.paste(CFG.colour(coast), mask=edge)
    picture.putalpha(land if alpha >= 1.0 else land.point(lambda v: round(v * alpha)))
    composite(cv.im, picture.resize((w, h), Image.BOX), ox, oy)


def draw_map_page(cv: Canvas):
    look = CFG.raw["regioni"]
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])

    # above the buttons: what to do, low enough to stay clear of the title bar (and its shadow)
    # when a short screen starts the map scrolled up by heading_clear - 49 units
    title, note = CFG.styles["map_title"], CFG.styles["map_note"]
    top = look["rows_top"]
    text = CFG.label("mappa.titolo")
    baseline = top - 10
    cv.text((W - text_width(title.face, title.size, text)) / 2, baseline, text, title.face, title.size,
            title.colour)
    if baseline - title.size * CAP < look["heading_clear"]:
        raise ArtError("REGIONI_nuova: the heading would lie under the title bar; move it in art.toml")
    # the accent under the heading, below its letters and above the buttons' plate
    sh = cv.shape((W / 2 - 30, baseline + 5, W / 2 + 30, baseline + 9))
    sh.rrect((W / 2 - 22, baseline + 6, W / 2 + 22, baseline + 8), 1, fill=255)
    sh.commit(CFG.colour("teal"))

    # the buttons' places: a soft plate under the two columns, nothing drawn in them
    boxes = button_boxes()
    x0 = min(b[0] for _, b in boxes) - 4
    x1 = max(b[2] for _, b in boxes) + 4
    y0 = min(b[1] for _, b in boxes) - 2
    y1 = max(b[3] for _, b in boxes) + 4
    sh = cv.shape((x0 - 1, y0 - 1, x1 + 1, y1 + 1))
    sh.rrect((x0, y0, x1, y1), 12, fill=255)
    sh.commit(CFG.colour("white"), 0.45)

    # below them: the map of Italy with its twenty regions
    mx0, my0, mx1, my1 = look["map_box"]
    if my0 < y1:
        raise ArtError("REGIONI_nuova: the map would lie under the region buttons; move map_box in art.toml")
    sea = (mx0 - 4, my0 - 2, mx1, my1)
    sh = cv.shape((sea[0] - 1, sea[1] - 1, sea[2] + 1, sea[3] + 1))
    sh.rrect(sea, 14, fill=255)
    sh.commit(stops=CFG.colour_list(look["sea"]))
    _italy(cv, (mx0 + 4, my0 + 3, mx1 - 6, my1 - 3), look["palette"], coast="#4E8FA8")
    y = my0 + 8
    y = paragraph(cv, CFG.label("mappa.nota"), CFG.styles["map_title"], 16, y, mx0 - 28)
    paragraph(cv, CFG.label("mappa.invito"), note, 16, y + 6, mx0 - 28)


def draw_region_button(cv: Canvas, region: str, pressed: bool):
    """A rounded plate with the region's outline on a small disc and its name."""
    W, H = cv.w, cv.h
    lift = 1.0 if pressed else 0.0
    body = (1.5, 1.0 + lift, W - 1.5, H - 2.5 + lift)
    r = 9
    if not pressed:
        cv.shadow(body, r, 1.6, dy=1.2, alpha=0.22)
    sh = cv.shape(body)
    sh.rrect(body, r, fill=255)
    if pressed:
        sh.commit(stops=CFG.colour_list(CFG.raw["buttons"]["fill_pressed"]))
    else:
        sh.commit(stops=[WHITE, CFG.colour("#EEF5FB")])
    edge = cv.shape((0, 0, W, H))
    edge.rrect(body, r, outline=255, width=0.8)
    edge.commit(CFG.colour("#0D524D") if pressed else CFG.colour("line"))

    # the region's outline, on a disc at the left
    cy = (body[1] + body[3]) / 2
    d = body[3] - body[1] - 5
    cx = body[0] + 3 + d / 2
    sh = cv.shape((cx - d / 2 - 1, cy - d / 2 - 1, cx + d / 2 + 1, cy + d / 2 + 1))
    sh.circle(cx, cy, d / 2, fill=255)
    sh.commit(WHITE if pressed else CFG.colour("sky"), 0.25 if pressed else 1.0)
    shapes = geo.regions()
    if region not in shapes:
        raise ArtError(f"{cv.name}: no boundaries for the region '{region}'")
    area = geo.bounds(shapes[region])
    inner = d * 0.78
    project = geo.Projection(area, (cx - inner / 2, cy - inner / 2, cx + inner / 2, cy + inner / 2))
    sh = cv.shape((cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2))
    geo.draw_regions(sh, shapes[region], project, 0.8 / cv.s)
    sh.commit(WHITE if pressed else CFG.colour("teal"))

    # the name, on one line or balanced on two
    st = CFG.styles["region_button"]
    tx = cx + d / 2 + 6
    width = body[2] - 5 - tx
    runs = runs_of(region.replace("'", "\u2019"))
    lines = wrap_balanced(runs, st, width)
    if len(lines) > 2:
        raise ArtError(f"{cv.name}: the region name '{region}' needs more than two lines")
    top = cy - len(lines) * st.line / 2
    colour = WHITE if pressed else st.colour
    paragraph(cv, runs, st, tx, top, width, balanced=True, colour=colour)


def draw_modes(cv: Canvas):
    look = CFG.raw["modalita"]
    W, H = cv.w, cv.h
    cv.gradient((0, 0, W, H), [CFG.colour("sky"), CFG.colour("#E4EFF7"), CFG.colour("mist")])
    bokeh(cv, [(W * 0.92, H * 0.12, 80, 0.35), (W * 0.05, H * 0.75, 60, 0.25)], CFG.colour("white"))
    breeze_lines(cv, [(H * 0.86, 9, 300, 0.4, 1.6), (H * 0.91, 7, 230, 2.2, 1.2)], CFG.colour("teal"), 0.10)

    title = CFG.styles["mode_title"]
    y = paragraph(cv, CFG.label("modalita.titolo"), title, 24, look["title_y"], W - 48, align="centre",
                  balanced=True)
    paragraph(cv, CFG.label("modalita.invito"), CFG.styles["mode_note"], 24, y + 4, W - 48, align="centre")

    name_st, note_st = CFG.styles["mode_name"], CFG.styles["mode_note"]
    tx = look["text_x"]
    width = W - 18 - 12 - tx
    for (top, bottom), key in zip(look["cards"], ("automatica", "manuale")):
        box = (18, top, W - 18, bottom)
        cv.shadow(box, 16, 5, dy=2.5, alpha=0.12)
        sh = cv.shape((box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1))
        sh.rrect(box, 16, fill=255)
        sh.commit(CFG.colour("white"), 0.96)
        sh = cv.shape((box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2))
        sh.rrect(box, 16, outline=255, width=1.0)
        sh.commit(CFG.colour("line"))
        # the picture of the mode, faint at the card's right: a position pin or Italy
        if key == "automatica":
            _pin(cv, W - 48, (top + bottom) / 2 + 4, 34)
        else:
            _italy(cv, (W - 76, top + 14, W - 24, bottom - 14), ["#A9DCD6"], borders=0.5)
        text = CFG.label(f"modalita.{key}")
        sub = CFG.label(f"modalita.{key}.nota")
        width_here = width - 44
        h = len(wrap(runs_of(text), name_st, width_here)) * name_st.line + 4 + \
            len(wrap(runs_of(sub), note_st, width_here)) * note_st.line
        if h > bottom - top - 12:
            raise ArtError(f"{cv.name}: the texts of the {key} mode do not fit their card; shorten them")
        y = (top + bottom) / 2 - h / 2
        y = paragraph(cv, text, name_st, tx, y, width_here)
        paragraph(cv, sub, note_st, tx, y + 4, width_here)


def _pin(cv: Canvas, cx, cy, size):
    """A location pin with a pulse ring, for the automatic mode."""
    teal = CFG.colour("teal")
    sh = cv.shape((cx - size, cy - size, cx + size, cy + size))
    sh.ellipse((cx - size * 0.5, cy + size * 0.32, cx + size * 0.5, cy + size * 0.56), outline=255,
               width=1.2)
    sh.commit(teal, 0.35)
    sh = cv.shape((cx - size, cy - size, cx + size, cy + size))
    r = size * 0.3
    top = cy - size * 0.42
    sh.circle(cx, top, r, fill=255)
    sh.polygon([(cx - r * 0.92, top + r * 0.4), (cx + r * 0.92, top + r * 0.4), (cx, cy + size * 0.44)], 255)
    sh.circle(cx, top, r * 0.42, fill=0)
    sh.commit(teal, 0.45)
