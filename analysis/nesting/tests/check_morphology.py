"""Checks the voxel morphology against scipy and scikit-image.

Usage: check_morphology.py dilate FILE | topology FILE | euler FILE
  dilate:   "sx sy sz d", the grid before, the grid after; after must be scipy's binary_dilation of
            before with the eight corners and the centre, d - 1 times
  topology: "sx sy sz", the grid before, the grid after; both must have the same Euler number
            (26-connectivity) and the same number of 26-connected components
  euler:    "sx sy sz e c", one grid; its Euler number must be e and its component count c
Grids are one line of sx*sy*sz 0/1 flags, cell (x, y, z) at index x + (y + z * sy) * sx.
Prints "ok" or the faults; exit status 2 without scipy or scikit-image."""
import sys

try:
    import numpy as np
    from scipy import ndimage
    from skimage import measure
except ImportError:
    print("scipy or scikit-image missing")
    sys.exit(2)


def grid(line, sx, sy, sz):
    flags = np.array([c == "1" for c in line.strip()], dtype=bool)
    if flags.size != sx * sy * sz:
        raise SystemExit("grid of %d cells, not %d" % (flags.size, sx * sy * sz))
    return flags.reshape((sz, sy, sx))


def topology(a):
    components = ndimage.label(a, structure=np.ones((3, 3, 3), dtype=bool))[1]
    return int(measure.euler_number(a, connectivity=3)), int(components)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    lines = open(path).read().split("\n")
    head = list(map(int, lines[0].split()))
    sx, sy, sz = head[:3]
    faults = []
    if kind == "dilate":
        before, after = grid(lines[1], sx, sy, sz), grid(lines[2], sx, sy, sz)
        structure = np.zeros((3, 3, 3), dtype=bool)
        structure[::2, ::2, ::2] = True
        structure[1, 1, 1] = True
        expected = before if head[3] <= 1 else ndimage.binary_dilation(before, structure, iterations=head[3] - 1)
        if not (expected == after).all():
            faults.append("%d cells differ from binary_dilation" % int((expected != after).sum()))
    elif kind == "topology":
        before, after = grid(lines[1], sx, sy, sz), grid(lines[2], sx, sy, sz)
        if topology(before) != topology(after):
            faults.append("euler, components %s before, %s after" % (topology(before), topology(after)))
    elif kind == "euler":
        found = topology(grid(lines[1], sx, sy, sz))
        if found != (head[3], head[4]):
            faults.append("euler, components %s, not %s" % (found, (head[3], head[4])))
    else:
        faults.append("unknown check " + kind)
    print("ok" if not faults else "\n".join(faults))


main()
