#!/usr/bin/env python3
"""Checks the Concept Laser slice processor's geometry against shapely.

    cl_geometry_check.py DUMP

DUMP holds lines written by the tests (millimetres):
    params  beam <d> inside <d1,d2,..> skin <w> spacing <s> angle <a>
    ring <role> x y x y ...          role: border, bcb, in<i>, skin, core, island:<key>
    hatch <key> <pattern> x1 y1 x2 y2 ...   one hatch block of the island <key>
    pos <x> <y> <answer>              answer of the point test (0 on, 1 in, 2 out)
Prints one line per check: 'ok NAME VALUE' or 'fail NAME VALUE'.
"""
import math
import sys
from collections import defaultdict

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union

MITRE = 2


def area_of(rings):
    """Even-odd area of a list of rings."""
    shape = Polygon()
    for r in rings:
        if len(r) >= 3:
            shape = shape.symmetric_difference(Polygon(r).buffer(0))
    return shape


def report(name, good, value):
    print('%s %s %.6g' % ('ok' if good else 'fail', name, value))


def main(path):
    rings = defaultdict(list)
    hatches = defaultdict(list)
    positions = []
    params = {}
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == 'params':
            for k, v in zip(f[1::2], f[2::2]):
                params[k] = [float(x) for x in v.split(',') if x]
        elif f[0] == 'ring':
            xs = list(map(float, f[2:]))
            rings[f[1]].append(list(zip(xs[0::2], xs[1::2])))
        elif f[0] == 'hatch':
            xs = list(map(float, f[3:]))
            hatches[(f[1], int(f[2]))].extend(zip(xs[0::4], xs[1::4], xs[2::4], xs[3::4]))
        elif f[0] == 'pos':
            positions.append((float(f[1]), float(f[2]), int(f[3])))

    border = area_of(rings['border'])
    perimeter = border.length
    tolerance = 0.001 * perimeter
    if 'beam' in params:
        d = params['beam'][0]
        expected = border.buffer(-d, join_style=MITRE, mitre_limit=2.0)
        got = area_of(rings['bcb'])
        report('compensated', got.symmetric_difference(expected).area <= tolerance, got.symmetric_difference(expected).area)
        for i, di in enumerate(params.get('inside', [])):
            got_i = area_of(rings['in%d' % i])
            want = got.buffer(-di, join_style=MITRE, mitre_limit=2.0)
            diff = got_i.symmetric_difference(want).area
            report('inside%d' % i, diff <= tolerance, diff)
        skin, core = area_of(rings['skin']), area_of(rings['core'])
        union = skin.union(core)
        diff = union.symmetric_difference(got).area
        report('skin_and_core_fill_the_hatch_area', diff <= tolerance, diff)
        w = params['skin'][0]
        want_core = got.buffer(-w, join_style=MITRE, mitre_limit=2.0)
        diff = core.symmetric_difference(want_core).area
        report('core', diff <= tolerance, diff)
        if core.length > 0:
            width = skin.intersection(core).area / core.length
            report('overlap_width', abs(width - 0.0002) < 0.0001, width)
        islands = {k[len('island:'):]: area_of(v) for k, v in rings.items() if k.startswith('island:')}
        if islands:
            tiles = unary_union(list(islands.values()))
            diff = tiles.symmetric_difference(union).area
            report('islands_tile_skin_and_core', diff <= tolerance, diff)
            total = sum(i.area for i in islands.values())
            report('islands_barely_overlap', total - tiles.area <= tolerance, total - tiles.area)
    if hatches:
        spacing = params['spacing'][0]
        angle = params['angle'][0]
        # The hatches are made in the island grid's frame, turned by the orientation, and turned back.
        theta = math.radians(params.get('orientation', [0.0])[0])
        outside = 0
        worst = 0.0
        bad_angle = 0
        length = 0.0
        hatched = []
        for (key, pattern), vectors in hatches.items():
            # Coordinates are truncated to whole internal units after the turn back: 0.002 mm of slack.
            island = area_of(rings['island:' + key]).buffer(0.002)
            hatched.append(area_of(rings['island:' + key]))
            a = math.radians(angle + (90 if pattern >= 2 else 0))
            gx, gy = math.sin(a), math.cos(a)
            dx, dy = gx * math.cos(theta) - gy * math.sin(theta), gx * math.sin(theta) + gy * math.cos(theta)
            exact = area_of(rings['island:' + key])
            for x1, y1, x2, y2 in vectors:
                seg = LineString([(x1, y1), (x2, y2)])
                if not island.contains(seg):
                    outside += 1
                    worst = max(worst, seg.difference(exact).length)
                n = math.hypot(x2 - x1, y2 - y1)
                length += n
                # Across the vector its ends may be off the exact direction by their rounding.
                if abs((x2 - x1) * dy - (y2 - y1) * dx) > 0.0003:
                    bad_angle += 1
        report('hatches_inside_their_islands', outside == 0, outside)
        if outside:
            print('info worst_outside_length %.6g' % worst)
        report('hatch_angles', bad_angle == 0, bad_angle)
        area = unary_union(hatched).area
        ratio = length * spacing / area
        report('hatch_length_over_area', abs(ratio - 1) <= 0.03, ratio)
    if positions:
        wrong = 0
        for x, y, answer in positions:
            p = Point(x, y)
            if border.boundary.distance(p) < 1e-6:
                continue
            want = 1 if border.contains(p) else 2
            wrong += want != answer
        report('point_positions', wrong == 0, wrong)


if __name__ == '__main__':
    main(sys.argv[1])
