#!/usr/bin/env python3
"""Checks drained VertexPN triangles against an STL file read with struct and normals computed with numpy.

check_vertices.py STL DUMP MODE [ANGLE_DEGREES [RADIAL_DEGREES]]
  DUMP: little-endian float32 records x, y, z, nx, ny, nz, three per triangle, in the file's facet order.
  MODE flat:     positions within 1e-4 mm, normals equal the normalised cross products within 1e-5 (of the
                 corners on the internal-unit grid the mesh stores them on).
  MODE smooth:   positions as above; each corner normal is the normalised mean of the unit normals of the
                 triangles at that corner's position whose dot product with the triangle's own exceeds
                 cos(ANGLE), within 1e-5.
  MODE radial:   smooth, and every corner normal lies within RADIAL_DEGREES of the direction from the box
                 centre.
  MODE cylinder: smooth, and cap triangles (flat normal +-z) keep +-z while side normals are horizontal.
check_vertices.py --cylinder PATH writes the cylinder fixture (radius 10 mm, height 20 mm, 32 segments)
as binary STL.
Exit status 0 when every check holds; the first failures are printed.
"""
import math
import struct
import sys

import numpy as np


def read_stl(path):
    data = open(path, "rb").read()
    if data[:5] == b"solid" and b"facet" in data[:400]:
        values = []
        for line in data.decode("ascii", "replace").splitlines():
            words = line.split()
            if words and words[0] == "vertex":
                values.append([float(w) for w in words[1:4]])
        return np.array(values, dtype=np.float64).reshape(-1, 3, 3)
    (count,) = struct.unpack_from("<I", data, 80)
    tris = np.zeros((count, 3, 3), dtype=np.float64)
    for i in range(count):
        rec = struct.unpack_from("<12fH", data, 84 + 50 * i)
        tris[i] = np.array(rec[3:12], dtype=np.float64).reshape(3, 3)
    return tris


def unit(v):
    n = np.linalg.norm(v, axis=-1, keepdims=True)
    return np.where(n > 0, v / np.where(n > 0, n, 1), v)


def write_cylinder(path, radius=10.0, height=20.0, segments=32):
    ring = [(radius * math.cos(2 * math.pi * k / segments), radius * math.sin(2 * math.pi * k / segments))
            for k in range(segments)]
    tris = []
    for k in range(segments):
        (x0, y0), (x1, y1) = ring[k], ring[(k + 1) % segments]
        tris.append(((0, 0, 0), (x1, y1, 0), (x0, y0, 0)))
        tris.append(((0, 0, height), (x0, y0, height), (x1, y1, height)))
        tris.append(((x0, y0, 0), (x1, y1, 0), (x1, y1, height)))
        tris.append(((x0, y0, 0), (x1, y1, height), (x0, y0, height)))
    with open(path, "wb") as f:
        f.write(b"cylinder".ljust(80, b" "))
        f.write(struct.pack("<I", len(tris)))
        for t in tris:
            f.write(struct.pack("<3f", 0, 0, 0))
            for v in t:
                f.write(struct.pack("<3f", *v))
            f.write(struct.pack("<H", 0))


def main():
    if sys.argv[1] == "--cylinder":
        write_cylinder(sys.argv[2])
        return 0
    tris = read_stl(sys.argv[1])
    dump = np.frombuffer(open(sys.argv[2], "rb").read(), dtype="<f4").astype(np.float64).reshape(-1, 3, 6)
    mode = sys.argv[3]
    angle = math.radians(float(sys.argv[4])) if len(sys.argv) > 4 else 0.0
    failures = []
    if dump.shape[0] != tris.shape[0]:
        print("triangle count %d, file %d" % (dump.shape[0], tris.shape[0]))
        return 1
    positions = dump[:, :, 0:3]
    normals = dump[:, :, 3:6]
    worst = np.abs(positions - tris).max()
    if worst > 1e-4:
        failures.append("position off by %g mm" % worst)
    # The mesh keeps the file's coordinates as whole internal units (10000 per mm); normals are compared
    # with those of the coordinates on that grid, and the figure for the raw file is reported beside them.
    raw_flat = unit(np.cross(tris[:, 1] - tris[:, 0], tris[:, 2] - tris[:, 0]))
    grid = np.round(tris * 10000.0) / 10000.0
    flat = unit(np.cross(grid[:, 1] - grid[:, 0], grid[:, 2] - grid[:, 0]))
    if mode == "flat":
        expected = np.repeat(flat[:, None, :], 3, axis=1)
    else:
        # Triangles round each position (as the file's coordinates, which the mesh shares as points).
        corners = {}
        for t in range(tris.shape[0]):
            for k in range(3):
                corners.setdefault(tuple(grid[t, k]), []).append(t)
        threshold = math.cos(angle)
        expected = np.zeros_like(normals)
        for t in range(tris.shape[0]):
            for k in range(3):
                ring = corners[tuple(grid[t, k])]
                # Each triangle at the point counts once, whichever of its corners sits there.
                chosen = [u for u in sorted(set(ring)) if np.dot(flat[u], flat[t]) > threshold]
                s = flat[chosen].sum(axis=0) if chosen else flat[t]
                expected[t, k] = unit(s) if np.linalg.norm(s) > 0 else flat[t]
    worst = np.abs(normals - expected).max()
    if worst > 1e-5:
        failures.append("normal off by %g" % worst)
    if mode == "flat":
        raw = np.abs(normals - np.repeat(raw_flat[:, None, :], 3, axis=1)).max()
        print("positions within %g mm, normals within %g (%g of the raw file's)" %
              (np.abs(positions - tris).max(), worst, raw))
    else:
        print("positions within %g mm, normals within %g" % (np.abs(positions - tris).max(), worst))
    if mode == "radial":
        centre = (tris.reshape(-1, 3).min(axis=0) + tris.reshape(-1, 3).max(axis=0)) / 2
        radial = unit(positions - centre)
        cosines = (unit(normals) * radial).sum(axis=-1)
        if cosines.min() < math.cos(math.radians(float(sys.argv[5]))):
            failures.append("normal %g degrees off the radius" % math.degrees(math.acos(min(1, cosines.min()))))
    if mode == "cylinder":
        caps = np.abs(flat[:, 2]) > 0.999
        cap_error = np.abs(normals[caps] - np.repeat(flat[caps][:, None, :], 3, axis=1)).max()
        side_z = np.abs(normals[~caps][:, :, 2]).max()
        if cap_error > 1e-6:
            failures.append("cap normals bent by %g" % cap_error)
        if side_z > 1e-6:
            failures.append("side normals tilted by %g" % side_z)
        side_flat = np.abs(normals[~caps] - np.repeat(flat[~caps][:, None, :], 3, axis=1)).max()
        if side_flat < 1e-3:
            failures.append("side normals are not smoothed")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
