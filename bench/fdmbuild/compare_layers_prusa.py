#!/usr/bin/env python3
"""Compares the layer count and first-layer Z of our G-code of the 20 mm cube or the 20 mm tube (10 mm
hole) with prusa-slicer --export-gcode at 0.2 mm layers on the same solid.

Usage: compare_layers_prusa.py OUR.gcode cube|tube
"""
import math
import os
import struct
import subprocess
import sys
import tempfile


def write_stl(path, boxes):
    """Axis-aligned boxes (x0, y0, x1, y1, z1) united by outer minus inner: a list of (box, sign)."""
    tris = []

    def quad(a, b, c, d):
        tris.extend([(a, b, c), (a, c, d)])

    for (x0, y0, x1, y1, z1), outward in boxes:
        p = [(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        for f in faces:
            q = [p[i] for i in f]
            if not outward:
                q = q[::-1]
            quad(*q)
    with open(path, "wb") as out:
        out.write(b"\0" * 80 + struct.pack("<I", len(tris)))
        for t in tris:
            out.write(struct.pack("<3f", 0, 0, 0))
            for v in t:
                out.write(struct.pack("<3f", *v))
            out.write(b"\0\0")


def layers(path):
    zs = []
    x = y = z = e = 0.0
    for raw in open(path):
        text = raw.split(";", 1)[0].split()
        if not text or text[0] not in ("G0", "G1", "G92"):
            continue
        v = {w[0]: float(w[1:]) for w in text[1:] if len(w) > 1 and w[0] in "XYZE"}
        if text[0] == "G92":
            e = v.get("E", e)
            continue
        nz, ne = v.get("Z", z), v.get("E", e)
        if ne > e and ("X" in v or "Y" in v) and (not zs or abs(zs[-1] - nz) > 1e-6):
            zs.append(nz)
        z, e = nz, ne
    return zs


def main():
    ours, kind = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        stl = os.path.join(tmp, kind + ".stl")
        if kind == "cube":
            write_stl(stl, [((0, 0, 20, 20, 20), True)])
        else:
            # the tube as four walls
            write_stl(stl, [((0, 0, 20, 5, 20), True), ((0, 15, 20, 20, 20), True), ((0, 5, 5, 15, 20), True),
                            ((15, 5, 20, 15, 20), True)])
        peer = os.path.join(tmp, kind + ".gcode")
        subprocess.run(["prusa-slicer", "--export-gcode", "--layer-height", "0.2", "--first-layer-height", "0.2",
                        "--skirts", "0", "--output", peer, stl], check=True, capture_output=True)
        a, b = layers(ours), layers(peer)
        same = len(a) == len(b) and abs(a[0] - b[0]) < 1e-6
        print("%s: ours %d layers from Z %.3f, prusa-slicer %d layers from Z %.3f: %s" %
              (kind, len(a), a[0], len(b), b[0], "same" if same else "DIFFERENT"))
        sys.exit(0 if same else 1)


if __name__ == "__main__":
    main()
