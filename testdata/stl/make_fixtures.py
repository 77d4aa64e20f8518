#!/usr/bin/env python3
"""Regenerates the STL fixtures of this folder (run it here).

cube_ascii.stl            a 10 mm cube, ASCII, outward normals
two_shells.stl            a 10 mm and a 5 mm cube side by side in one solid (two shells)
truncated_binary.stl      a binary cube declaring 12 facets, cut after 7 and a part of the 8th
colored_binary.stl        a binary cube with "COLOR=" and ",MATERIAL=" in its header and coloured facets
malformed_facet_ascii.stl an ASCII cube whose fourth facet misspells "vertex" on line 26
open_box.stl              the ASCII cube without its first facet (three facets with an open edge)
cube_admesh_binary.stl    written by admesh: admesh -b cube_admesh_binary.stl cube_ascii.stl

Made by OpenSCAD 2021.01 (Debian package openscad) from its shipped examples, not by this script:
  E=/usr/share/openscad/examples
  openscad -o openscad_csg_ascii.stl        -D '$fn=24' $E/Basics/CSG.scad          (three shells)
  openscad -o openscad_example002_ascii.stl -D '$fn=24' $E/Old/example002.scad
  openscad -o openscad_example004_ascii.stl -D '$fn=24' $E/Old/example004.scad
  admesh -b openscad_example004_binary.stl openscad_example004_ascii.stl
"""
import struct


def cube(origin, size):
    x0, y0, z0 = origin
    x1, y1, z1 = x0 + size, y0 + size, z0 + size
    v = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    faces = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4),
             (1, 2, 6), (1, 6, 5), (2, 3, 7), (2, 7, 6), (3, 0, 4), (3, 4, 7)]
    return [(v[a], v[b], v[c]) for a, b, c in faces]


def normal(t):
    a, b, c = t
    u = [b[i] - a[i] for i in range(3)]
    w = [c[i] - a[i] for i in range(3)]
    n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
    length = sum(x * x for x in n) ** .5
    return [x / length for x in n]


def ascii(name, triangles, solid, misspell=None):
    with open(name, 'w') as f:
        f.write('solid %s\n' % solid)
        for i, t in enumerate(triangles):
            f.write('  facet normal %g %g %g\n    outer loop\n' % tuple(normal(t)))
            for j, p in enumerate(t):
                keyword = 'vertx' if misspell == (i, j) else 'vertex'
                f.write('      %s %g %g %g\n' % ((keyword,) + p))
            f.write('    endloop\n  endfacet\n')
        f.write('endsolid %s\n' % solid)


def binary(name, triangles, header=b'binary cube', attributes=None):
    with open(name, 'wb') as f:
        f.write(header.ljust(80, b' ')[:80])
        f.write(struct.pack('<I', len(triangles)))
        for i, t in enumerate(triangles):
            f.write(struct.pack('<3f', *normal(t)))
            for p in t:
                f.write(struct.pack('<3f', *p))
            f.write(struct.pack('<H', attributes[i] if attributes else 0))


ascii('cube_ascii.stl', cube((0, 0, 0), 10), 'cube')
ascii('open_box.stl', cube((0, 0, 0), 10)[1:], 'open_box')
ascii('two_shells.stl', cube((0, 0, 0), 10) + cube((20, 0, 0), 5), 'two_shells')
binary('truncated_binary.stl', cube((0, 0, 0), 10))
with open('truncated_binary.stl', 'rb') as f:
    data = f.read()
with open('truncated_binary.stl', 'wb') as f:
    f.write(data[:84 + 50 * 7 + 20])
header = (b'COLOR=' + bytes([0x10, 0x20, 0x30, 0xFF]) + b',MATERIAL=' +
          struct.pack('<3I', 0xFF101010, 0xFF202020, 0xFF000000) + struct.pack('<f', 32.0) + b';SOLID')
binary('colored_binary.stl', cube((0, 0, 0), 10), header, [0x001F, 0x03E0, 0x7C00, 0x8000] * 3)
ascii('malformed_facet_ascii.stl', cube((0, 0, 0), 10), 'broken', misspell=(3, 1))
