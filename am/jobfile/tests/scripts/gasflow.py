#!/usr/bin/env python3
"""Orders one layer's data blocks along the gas flow, independently of the C++ code.

Input (JSON file): {"family": "ruvo"|"blt", "mode": "quad"|"agf", "rows", "columns", "angle", "back",
"side", "atEnd", "fields": [[[x0, y0, x1, y1], ...], ...], "blocks": [{"id", "field", "vectors":
[[x1, y1, x2, y2], ...]}, ...]}.
Output: one line per block in the new order: its ID, then the IDs it waits for.
Regions, containment and boxes come from shapely.
"""
import json
import sys

from shapely.geometry import Point, box
from shapely.ops import unary_union


def regions_of(field_boxes):
    if not field_boxes:
        return []
    shape = unary_union([box(*b) for b in field_boxes]).buffer(-2, join_style=2)
    if shape.is_empty:
        return []
    return list(shape.geoms) if hasattr(shape, "geoms") else [shape]


def holds(poly, x, y):
    return poly.covers(Point(x, y))


def quad(job):
    blt = job["family"] == "blt"
    angle, back, side = job["angle"], job["back"], job["side"]
    regions = []
    for k, field in enumerate(job["fields"]):
        for poly in regions_of(field):
            x0, y0, x1, y1 = poly.bounds
            regions.append({"poly": poly, "field": k, "b": [int(x0), int(y0), int(x1), int(y1)], "id": -1})
    key = {0: (lambda r: r["b"][0]), 180: (lambda r: -r["b"][2])}
    if angle == 90:
        key[90] = (lambda r: -r["b"][3]) if blt else (lambda r: r["b"][1])
    if angle == 270:
        key[270] = (lambda r: r["b"][1]) if blt else (lambda r: -r["b"][3])
    regions.sort(key=key.get(angle, lambda r: r["b"][0]))  # stable

    blocks = job["blocks"]

    def lies_in(block, region):
        v = block["vectors"]
        if not v:
            return False
        m = v[len(v) // 2]
        return holds(region["poly"], m[0], m[1]) and holds(region["poly"], m[2], m[3])

    for block in blocks:
        if not block["vectors"]:
            continue
        if blt:
            for r in regions:
                if lies_in(block, r):
                    r["id"] = block["id"]
                    break
        else:
            x, y = block["vectors"][0][0], block["vectors"][0][1]
            for r in regions:
                if holds(r["poly"], x, y):
                    r["id"] = block["id"]

    for r in regions:
        x0, y0, x1, y1 = r["b"]
        if angle == 0:
            x0 -= back; y0 -= side; y1 += side
        elif angle == 180:
            x1 += back; y0 -= side; y1 += side
        elif angle in (90, 270):
            if (angle == 90) != blt:
                y0 -= back
            else:
                y1 += back
            x0 -= side; x1 += side
        r["e"] = (x0, y0, x1, y1)
    for n, r in enumerate(regions):
        r["deps"] = []
        for j in range(n):
            o = regions[j]["e"]
            e = r["e"]
            if e[0] < o[2] and o[0] < e[2] and e[1] < o[3] and o[1] < e[3]:
                r["deps"].append(j)

    at_end = job["atEnd"]
    owner = []
    for block in blocks:
        found = None
        for i, r in enumerate(regions):
            if (not at_end or block["field"] == r["field"]) and lies_in(block, r):
                found = i
                break
        owner.append(found)
    written = [False] * len(regions)

    def take(b, i):
        r = regions[i]
        waits = []
        if not (blt and written[i]):
            for d in r["deps"]:
                o = regions[d]
                if o["id"] == -1 or (blt and o["field"] == r["field"]):
                    continue
                waits.append(o["id"])
            written[i] = True
        return (blocks[b]["id"], waits)

    rows, columns = max(job["rows"], 0), max(job["columns"], 0)
    result = []
    for f in range(rows * columns):
        dependent = []
        for i, r in enumerate(regions):
            if r["field"] != f:
                continue
            for b in range(len(blocks)):
                if owner[b] != i:
                    continue
                (dependent if at_end and r["deps"] else result).append(take(b, i))
        result.extend(dependent)
    for b, block in enumerate(blocks):
        if owner[b] is None or regions[owner[b]]["field"] >= rows * columns:
            result.append((block["id"], []))
    return result


def agf(job):
    blt = job["family"] == "blt"
    rows, columns, angle = job["rows"], job["columns"], job["angle"]
    blocks = job["blocks"]
    unchanged = [(b["id"], []) for b in blocks]
    if rows <= 0 or columns <= 0 or rows * columns > 65536 or angle % 90 != 0 or angle >= 271:
        return unchanged
    if abs(angle) % 180 == 90 and angle > 0:
        groups = [[columns * r + c for c in range(columns)] for r in reversed(range(rows))]
    else:
        groups = [[columns * r + c for r in range(rows)] for c in range(columns)]
    if angle in ((90, 180) if blt else (180, 270)):
        half = len(groups) // 2
        groups = groups[half:] + groups[:half]
    result, previous = [], []
    for group in groups:
        last = []
        for f in group:
            mine = [b for b in blocks if b["field"] == f]
            for k, b in enumerate(mine):
                result.append((b["id"], list(previous) if k == 0 else []))
            if mine:
                last.append(mine[-1]["id"])
        previous = last
    return result if len(result) == len(blocks) else unchanged


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    for block_id, waits in (quad(job) if job["mode"] == "quad" else agf(job)):
        print(" ".join(str(v) for v in [block_id] + waits))


if __name__ == "__main__":
    main()
