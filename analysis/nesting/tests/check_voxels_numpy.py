"""Checks the nester's orientations and raster operators against numpy and scipy.

Usage: check_voxels_numpy.py orientations FILE | fill FILE | extend FILE
  orientations: 24 lines "id m00 m01 m02 m10 m11 m12 m20 m21 m22 inverse p0 ... p23" (column k of the
                matrix is the image of axis k; p is the row of products "apply id, then j")
  fill, extend: "dx dy dz r" then one line of dx*dy*dz 0/1 flags before, then one line after
                (index i + dx * (j + dy * k)); r is ignored by fill
Prints "ok" or the faults; exit status 2 without numpy or scipy."""
import itertools
import sys

try:
    import numpy as np
    from scipy import ndimage
except ImportError:
    print("numpy or scipy missing")
    sys.exit(2)


def signed_permutations():
    found = []
    for perm in itertools.permutations(range(3)):
        for signs in itertools.product((1, -1), repeat=3):
            m = np.zeros((3, 3), dtype=int)
            for row, (axis, sign) in enumerate(zip(perm, signs)):
                m[row, axis] = sign
            if round(np.linalg.det(m)) == 1:
                found.append(m)
    return found


def check_orientations(path):
    rows = [list(map(int, line.split())) for line in open(path) if line.strip()]
    faults = []
    if len(rows) != 24:
        return ["%d orientations, not 24" % len(rows)]
    mats = {r[0]: np.array(r[1:10]).reshape(3, 3) for r in rows}
    rotations = signed_permutations()
    if len(rotations) != 24:
        faults.append("numpy gives %d rotations" % len(rotations))
    for i, m in mats.items():
        if not any((m == r).all() for r in rotations):
            faults.append("%d is no rotation: %s" % (i, m.tolist()))
    for i, j in itertools.combinations(mats, 2):
        if (mats[i] == mats[j]).all():
            faults.append("%d and %d are the same" % (i, j))
    if not (mats[0] == np.eye(3, dtype=int)).all():
        faults.append("0 is not the identity")
    for r in rows:
        i, inverse, products = r[0], r[10], r[11:]
        if not (mats[inverse] == np.linalg.inv(mats[i]).round().astype(int)).all():
            faults.append("inverse of %d is not %d" % (i, inverse))
        for j, p in enumerate(products):
            if not (mats[p] == mats[j] @ mats[i]).all():
                faults.append("%d then %d is not %d" % (i, j, p))
    return faults


def read_rasters(path):
    lines = open(path).read().split("\n")
    dx, dy, dz, r = map(int, lines[0].split())
    def raster(text):
        flags = np.array([c == "1" for c in text.strip()], dtype=bool)
        # Index i + dx * (j + dy * k): the fastest axis is x, so the array is [k][j][i].
        return flags.reshape(dz, dy, dx)
    return raster(lines[1]), raster(lines[2]), r


def check_fill(path):
    before, after, _ = read_rasters(path)
    # Face connectivity: a cavity reaches the outside only through cells sharing a face.
    expected = ndimage.binary_fill_holes(before, structure=ndimage.generate_binary_structure(3, 1))
    diff = np.argwhere(expected != after)
    return ["cell %s differs" % list(map(int, d[::-1])) for d in diff[:10]]


def check_extend(path):
    before, after, r = read_rasters(path)
    expected = before if r == 0 else ndimage.binary_dilation(before, structure=np.ones((3, 3, 3), dtype=bool),
                                                             iterations=r, border_value=0)
    diff = np.argwhere(expected != after)
    return ["cell %s differs" % list(map(int, d[::-1])) for d in diff[:10]]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    faults = {"orientations": check_orientations, "fill": check_fill, "extend": check_extend}[kind](path)
    print("ok" if not faults else "\n".join(faults))


main()
