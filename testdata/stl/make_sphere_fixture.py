#!/usr/bin/env python3
"""Writes sphere_binary.stl: a closed, outward-oriented UV sphere (radius 5 mm, centre (20, 0, 5),
16 segments by 8 rings) as a binary STL file."""
import math
import struct

R, CX, CY, CZ, SEG, RINGS = 5.0, 20.0, 0.0, 5.0, 16, 8


def vertex(i, j):
    if i == 0:
        return (CX, CY, CZ + R)
    if i == RINGS:
        return (CX, CY, CZ - R)
    theta = math.pi * i / RINGS
    phi = 2.0 * math.pi * (j % SEG) / SEG
    return (CX + R * math.sin(theta) * math.cos(phi), CY + R * math.sin(theta) * math.sin(phi),
            CZ + R * math.cos(theta))


def facets():
    for i in range(RINGS):
        for j in range(SEG):
            a, b = vertex(i, j), vertex(i, j + 1)
            c, d = vertex(i + 1, j), vertex(i + 1, j + 1)
            if i != 0:
                yield (a, c, b)
            if i != RINGS - 1:
                yield (b, c, d)


def main():
    tris = list(facets())
    with open("sphere_binary.stl", "wb") as f:
        f.write(b"sphere fixture".ljust(80, b" "))
        f.write(struct.pack("<I", len(tris)))
        for t in tris:
            f.write(struct.pack("<3f", 0.0, 0.0, 0.0))
            for v in t:
                f.write(struct.pack("<3f", *v))
            f.write(struct.pack("<H", 0))


if __name__ == "__main__":
    main()
