#!/usr/bin/env python3
"""Compacts a world land TopoJSON (world-atlas's land-50m.json, Natural Earth's land polygons) into
the map's land file: the rings of every land polygon, simplified, in a small binary the map view
reads (platform/geo/land_data.h describes it).

    tools/geodata/compact_land.py PATH/TO/world-atlas/land-50m.json platform/geo/data/world-land.bin

The npm package is only read here, by hand, when the data is made again; the build reads the
committed output. Rings keep their turning (outer rings one way, holes the other), which the
rasteriser needs to leave the holes open.
"""
import argparse
import json
import struct
import sys

MAGIC = b"RSPLAND1"
# Coordinates are stored in hundred-thousandths of a degree.
UNITS = 100000
# The simplification's tolerance in degrees (about a kilometre): under a unit of the 300-unit map
# at the spans of a degree or more this coastline is drawn for; Italy's own coast comes from the
# province boundaries.
TOLERANCE = 0.01


def decode_arcs(topology):
    sx, sy = topology["transform"]["scale"]
    tx, ty = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    points = []
    for index in ring:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        # Consecutive arcs share their end points.
        points.extend(arc if not points else arc[1:])
    return points


def simplify(points, tolerance):
    """Douglas-Peucker on a closed ring (first point equals last)."""
    if len(points) <= 4:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    # A closed ring is split at its point farthest from the first, so both halves simplify.
    far = max(range(len(points)), key=lambda i: (points[i][0] - points[0][0]) ** 2 +
              (points[i][1] - points[0][1]) ** 2)
    keep[far] = True
    stack = [(0, far), (far, len(points) - 1)]
    tol2 = tolerance * tolerance
    while stack:
        a, b = stack.pop()
        if b - a < 2:
            continue
        ax, ay = points[a]
        bx, by = points[b]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        best, best_d = -1, -1.0
        for i in range(a + 1, b):
            px, py = points[i]
            if length2 == 0:
                d = (px - ax) ** 2 + (py - ay) ** 2
            else:
                cross = (px - ax) * dy - (py - ay) * dx
                d = cross * cross / length2
            if d > best_d:
                best, best_d = i, d
        if best_d > tol2:
            keep[best] = True
            stack.append((a, best))
            stack.append((best, b))
    return [p for p, k in zip(points, keep) if k]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("topojson", help="world-atlas's land-50m.json (or land-110m.json)")
    ap.add_argument("output")
    ap.add_argument("--tolerance", type=float, default=TOLERANCE)
    args = ap.parse_args()

    with open(args.topojson, encoding="utf-8") as f:
        topology = json.load(f)
    arcs = decode_arcs(topology)
    rings = []
    for geometry in topology["objects"]["land"]["geometries"]:
        polygons = geometry["arcs"] if geometry["type"] == "MultiPolygon" else [geometry["arcs"]]
        for polygon in polygons:
            for ring in polygon:
                points = simplify(ring_points(ring, arcs), args.tolerance)
                quantised = []
                for lon, lat in points:
                    q = (round(lat * UNITS), round(lon * UNITS))
                    if not quantised or quantised[-1] != q:
                        quantised.append(q)
                if len(quantised) >= 4:  # a closed ring of at least three corners
                    rings.append(quantised)

    total = sum(len(r) for r in rings)
    with open(args.output, "wb") as out:
        out.write(MAGIC)
        out.write(struct.pack("<II", len(rings), total))
        for ring in rings:
            out.write(struct.pack("<I", len(ring)))
        for ring in rings:
            for lat, lon in ring:
                out.write(struct.pack("<ii", lat, lon))
    print("%s: %d rings, %d points" % (args.output, len(rings), total), file=sys.stderr)


if __name__ == "__main__":
    main()
