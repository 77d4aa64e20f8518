"""Prints the area of the intersection of each pair of triangles, one pair a line of twelve integers
(x y of three corners, then of three more), as computed by shapely. Exit status 2 without shapely."""
import sys

try:
    from shapely.geometry import Polygon
except ImportError:
    print("shapely missing")
    sys.exit(2)

with open(sys.argv[1]) as f:
    for line in f:
        v = [int(x) for x in line.split()]
        if len(v) != 12:
            continue
        a = Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])])
        b = Polygon([(v[6], v[7]), (v[8], v[9]), (v[10], v[11])])
        print("%.6f" % a.intersection(b).area)
