#!/usr/bin/env python3
"""Writes the three models of the STL-to-G-code comparison as binary STL, centred on the bed in x and y
and resting on z = 0:

    make_models.py OUTDIR [--bed X Y]

  bracket.stl      the angle bracket of bracket.scad (about 12,000 facets; needs openscad)
  torus200k.stl    a torus R 30 mm, r 10 mm of 200,000 facets
  torus1m.stl      the same torus of 1,000,000 facets
  tall.stl         OpenSCAD's example006 (about 12,000 facets, 100 mm tall: 500 layers; needs openscad and its
                   examples)

Files already present are kept.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'slicer'))
from write_torus_stl import torus  # noqa: E402

OPENSCAD_EXAMPLES = '/usr/share/openscad/examples'  # Debian's openscad package


def read_ascii_stl(path):
    facets = []
    corners = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] == 'vertex':
                corners.append(tuple(float(v) for v in parts[1:4]))
                if len(corners) == 3:
                    facets.append(tuple(corners))
                    corners = []
    return facets


def write_centred(path, facets, bed_x, bed_y):
    facets = list(facets)
    lo = [min(p[k] for t in facets for p in t) for k in range(3)]
    hi = [max(p[k] for t in facets for p in t) for k in range(3)]
    shift = (bed_x / 2 - (lo[0] + hi[0]) / 2, bed_y / 2 - (lo[1] + hi[1]) / 2, -lo[2])
    pack = struct.Struct('<12fH').pack
    tmp = path + '.part'
    with open(tmp, 'wb') as f:
        f.write(os.path.basename(path).encode().ljust(80, b' '))
        f.write(struct.pack('<I', len(facets)))
        for t in facets:
            q = [c + s for p in t for c, s in zip(p, shift)]
            f.write(pack(0.0, 0.0, 0.0, *q, 0))
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('outdir')
    parser.add_argument('--bed', nargs=2, type=float, default=(200.0, 200.0), metavar=('X', 'Y'))
    args = parser.parse_args(argv)
    os.makedirs(args.outdir, exist_ok=True)
    bed_x, bed_y = args.bed

    bracket = os.path.join(args.outdir, 'bracket.stl')
    if not os.path.exists(bracket):
        with tempfile.TemporaryDirectory() as tmp:
            ascii_stl = os.path.join(tmp, 'bracket.stl')
            subprocess.run(['openscad', '-o', ascii_stl, os.path.join(HERE, 'bracket.scad')], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            write_centred(bracket, read_ascii_stl(ascii_stl), bed_x, bed_y)
    tall = os.path.join(args.outdir, 'tall.stl')
    if not os.path.exists(tall):
        example = os.path.join(OPENSCAD_EXAMPLES, 'Old', 'example006.scad')
        with tempfile.TemporaryDirectory() as tmp:
            ascii_stl = os.path.join(tmp, 'tall.stl')
            subprocess.run(['openscad', '-o', ascii_stl, example], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            write_centred(tall, read_ascii_stl(ascii_stl), bed_x, bed_y)
    for name, n, m in (('torus200k.stl', 500, 200), ('torus1m.stl', 1000, 500)):
        path = os.path.join(args.outdir, name)
        if not os.path.exists(path):
            torus(path + '.part', n, m, 30.0, 10.0, bed_x / 2, bed_y / 2)
            os.replace(path + '.part', path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
