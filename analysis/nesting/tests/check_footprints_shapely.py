"""Checks a footprint layout with shapely: the convex hulls of the placed parts' points, seen from above,
lie at least the given gap apart.

Input file: first line "gap", then one line "x y x y ..." of points per placed part. Prints "ok" and the
smallest distance found, or the faults; exit status 2 without shapely."""
import sys

try:
    from shapely.geometry import MultiPoint
except ImportError:
    print("shapely missing")
    sys.exit(2)

with open(sys.argv[1]) as f:
    lines = [l.split() for l in f if l.strip()]
gap = float(lines[0][0])
hulls = []
for values in lines[1:]:
    xy = [float(v) for v in values]
    hulls.append(MultiPoint(list(zip(xy[0::2], xy[1::2]))).convex_hull)
faults = []
smallest = float("inf")
for i in range(len(hulls)):
    for j in range(i + 1, len(hulls)):
        d = hulls[i].distance(hulls[j])
        smallest = min(smallest, d)
        if d < gap:
            faults.append("parts %d and %d are %g apart, less than %g" % (i, j, d, gap))
print("ok %.0f" % smallest if not faults else "\n".join(faults))
