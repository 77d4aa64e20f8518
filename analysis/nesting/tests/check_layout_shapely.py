"""Checks a bounding-box layout with shapely: every box, grown by half the distance less one unit, meets
no other with area; every box lies inside the container less the margin.

Input file: first line "rect xmin ymin xmax ymax margin distance" or "circle cx cy radius margin distance",
then one line "x y dx dy" per placed box. Prints "ok" or the faults; exit status 2 without shapely."""
import sys

try:
    from shapely.geometry import Point, box
except ImportError:
    print("shapely missing")
    sys.exit(2)

with open(sys.argv[1]) as f:
    lines = [l.split() for l in f if l.strip()]
kind, *values = lines[0]
values = [int(v) for v in values]
distance = values[-1]
margin = values[-2]
boxes = [box(int(x), int(y), int(x) + int(dx), int(y) + int(dy)) for x, y, dx, dy in lines[1:]]
faults = []
grow = distance / 2 - 1
grown = [b.buffer(grow, join_style=2) for b in boxes]
for i in range(len(grown)):
    for j in range(i + 1, len(grown)):
        area = grown[i].intersection(grown[j]).area
        if area > 0:
            faults.append("boxes %d and %d meet with area %g" % (i, j, area))
if kind == "rect":
    xmin, ymin, xmax, ymax = values[:4]
    inner = box(xmin + margin, ymin + margin, xmax - margin, ymax - margin)
    for i, b in enumerate(boxes):
        if not inner.buffer(1e-9).contains(b):
            faults.append("box %d leaves the rectangle" % i)
else:
    cx, cy, radius = values[:3]
    for i, b in enumerate(boxes):
        for x, y in list(b.exterior.coords):
            if Point(x, y).distance(Point(cx, cy)) > radius - margin + 1e-6:
                faults.append("box %d leaves the circle" % i)
print("ok" if not faults else "\n".join(faults))
