#!/usr/bin/env python3
"""Checks of slice files written from meshes, on the independent reader of cl_slice_file.py.

    cl_slicer_check.py areas FILE SHAPE   JSON: the z and border area (mm^2, even-odd) of every layer and
                                          the closed-form section area of SHAPE, which is "cube:SIZE" or
                                          "tube:R_OUT:R_IN:FN" (openscad's $fn-gons)
    cl_slicer_check.py same FILE_A FILE_B "same" when both files hold the same layers, else what differs
"""
import json
import math
import os
import sys

from shapely.geometry import Polygon, box

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cl_slice_file  # noqa: E402

UNIT = 1e-4  # mm per internal unit


def ngon(r, fn):
    return Polygon([(r * math.cos(2 * math.pi * i / fn), r * math.sin(2 * math.pi * i / fn)) for i in range(fn)])


def section(shape):
    kind, *values = shape.split(':')
    if kind == 'cube':
        size = float(values[0])
        return box(0, 0, size, size).area
    r_out, r_in, fn = float(values[0]), float(values[1]), int(values[2])
    return ngon(r_out, fn).difference(ngon(r_in, fn)).area


def border_area(layer):
    region = Polygon()
    for c in layer['border']:
        if len(c['points']) >= 3:
            region = region.symmetric_difference(Polygon([(x * UNIT, y * UNIT) for x, y in c['points']]).buffer(0))
    return region.area


def strip(layer):
    return {k: v for k, v in layer.items() if k not in ('at', 'file')}


def main():
    if sys.argv[1] == 'areas':
        out = cl_slice_file.parse(sys.argv[2])
        print(json.dumps({'expected': section(sys.argv[3]),
                          'layers': [{'z': l['z'], 'area': border_area(l)} for l in out['layers']],
                          'files': out.get('files', {})}))
        return 0
    a, b = cl_slice_file.parse(sys.argv[2]), cl_slice_file.parse(sys.argv[3])
    la, lb = [strip(l) for l in a['layers']], [strip(l) for l in b['layers']]
    if len(la) != len(lb):
        print('layers %d and %d' % (len(la), len(lb)))
    elif la != lb:
        print('layer %d differs' % next(i for i in range(len(la)) if la[i] != lb[i]))
    else:
        print('same files %d,%d' % (len(a.get('files', {})), len(b.get('files', {}))))
    return 0


if __name__ == '__main__':
    sys.exit(main())
