"""Italy's regions from the provinces' boundaries (platform/geo/data/italy-provinces.geojson,
the same file the app's map and reverse geocoder read): region outlines by the app's
region names, a flat projection into a box, and colours so that neighbours differ."""

from __future__ import annotations

import functools
import json
import math
from pathlib import Path

from .config import ArtError

DATA = Path(__file__).resolve().parents[3] / "platform" / "geo" / "data" / "italy-provinces.geojson"
MAX_BYTES = 16 * 1024 * 1024


def app_name(official: str) -> str:
    """The app's form of an official region name: 'Emilia-Romagna' -> 'Emilia Romagna',
    'Valle d'Aosta/Vallée d'Aoste' -> 'Valle d'Aosta'."""
    return official.split("/")[0].replace("-", " ").strip()


@functools.lru_cache(maxsize=None)
def regions(path: Path = DATA) -> dict:
    """Region name -> list of polygons, each a list of rings of (lon, lat); the first
    ring of a polygon is its outline, the others its holes."""
    if not path.is_file():
        raise ArtError(f"the provinces' boundaries are missing: {path}")
    if path.stat().st_size > MAX_BYTES:
        raise ArtError(f"{path}: larger than {MAX_BYTES} bytes")
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        raise ArtError(f"{path}: not readable GeoJSON ({e})") from e
    out = {}
    for feature in data.get("features", []):
        name = app_name(str(feature.get("properties", {}).get("region", "")))
        geometry = feature.get("geometry") or {}
        kind, coords = geometry.get("type"), geometry.get("coordinates", [])
        polygons = [coords] if kind == "Polygon" else coords if kind == "MultiPolygon" else []
        for polygon in polygons:
            out.setdefault(name, []).append([[(float(p[0]), float(p[1])) for p in ring] for ring in polygon])
    return out


def bounds(polygons) -> tuple:
    pts = [p for poly in polygons for p in poly[0]]
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


class Projection:
    """Longitude and latitude into content units: an equirectangular projection at the
    middle latitude of the area, fitted into box (x0, y0, x1, y1) and centred there."""

    def __init__(self, area, box):
        lon0, lat0, lon1, lat1 = area
        self.k_lon = math.cos(math.radians((lat0 + lat1) / 2))
        w, h = (lon1 - lon0) * self.k_lon, lat1 - lat0
        self.scale = min((box[2] - box[0]) / w, (box[3] - box[1]) / h)
        self.x0 = box[0] + ((box[2] - box[0]) - w * self.scale) / 2 - lon0 * self.k_lon * self.scale
        self.y0 = box[1] + ((box[3] - box[1]) - h * self.scale) / 2 + lat1 * self.scale

    def __call__(self, lon, lat) -> tuple:
        return (self.x0 + lon * self.k_lon * self.scale, self.y0 - lat * self.scale)


def draw_regions(sh, polygons, project, min_span=0.0):
    """Fills polygons on a coverage shape (holes cut out); specks smaller than min_span
    units across are left out."""
    for poly in polygons:
        outline = [project(*p) for p in poly[0]]
        xs, ys = [p[0] for p in outline], [p[1] for p in outline]
        if max(xs) - min(xs) < min_span and max(ys) - min(ys) < min_span:
            continue
        sh.polygon(outline, 255)
        for hole in poly[1:]:
            sh.polygon([project(*p) for p in hole], 0)


@functools.lru_cache(maxsize=None)
def neighbours() -> dict:
    """Regions that share a boundary point, found from the vertices they have in common."""
    owner = {}
    pairs = set()
    for name, polygons in regions().items():
        for poly in polygons:
            for lon, lat in poly[0]:
                key = (round(lon, 3), round(lat, 3))
                other = owner.setdefault(key, name)
                if other != name:
                    pairs.add(tuple(sorted((name, other))))
    out = {name: set() for name in regions()}
    for a, b in pairs:
        out[a].add(b)
        out[b].add(a)
    return out


def colouring(count: int) -> dict:
    """Region -> colour index below count, neighbours differing (greedy, largest first)."""
    near = neighbours()
    order = sorted(near, key=lambda n: (-len(near[n]), n))
    out = {}
    for name in order:
        used = {out[n] for n in near[name] if n in out}
        free = [i for i in range(count) if i not in used]
        out[name] = free[0] if free else len(out) % count
    return out
