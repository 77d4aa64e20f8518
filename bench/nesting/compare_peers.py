"""Holds the bounding-box nester's fallback placement against PrusaSlicer's arrange (and libnest2d when
its peer program is built): the same seeded boxes (TrevSDK.AM.Nesting.Bench --boxes N) on a 250 x 210 mm
platform, 10 mm apart; wall time, boxes placed on the platform and the bounding rectangle of the layout.
Usage: compare_peers.py BUILD_DIR [NEST2D_PROGRAM]"""
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

BUILD = sys.argv[1]
NEST2D = sys.argv[2] if len(sys.argv) > 2 else ""
BENCH = os.path.join(BUILD, "bin", "TrevSDK.AM.Nesting.Bench")
SIZES = (20, 50, 100)
WIDTH, DEPTH, DISTANCE = 250.0, 210.0, 10.0


def boxes(n):
    out = subprocess.run([BENCH, "--boxes", str(n)], check=True, capture_output=True, text=True).stdout
    return [tuple(int(v) for v in line.split()) for line in out.splitlines() if line.strip()]


def write_box(path, dx, dy, dz):
    v = [(0, 0, 0), (dx, 0, 0), (dx, dy, 0), (0, dy, 0), (0, 0, dz), (dx, 0, dz), (dx, dy, dz), (0, dy, dz)]
    f = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7),
         (2, 7, 6), (3, 0, 4), (3, 4, 7)]
    with open(path, "w") as o:
        o.write("solid box\n")
        for a, b, c in f:
            o.write("facet normal 0 0 0\nouter loop\n")
            for i in (a, b, c):
                o.write("vertex %g %g %g\n" % v[i])
            o.write("endloop\nendfacet\n")
        o.write("endsolid box\n")


def summary(rects):
    """Bounding rectangle (mm2) of all rectangles and how many lie on the platform."""
    if not rects:
        return 0.0, 0
    x0 = min(r[0] for r in rects)
    x1 = max(r[1] for r in rects)
    y0 = min(r[2] for r in rects)
    y1 = max(r[3] for r in rects)
    on = sum(1 for r in rects if r[0] >= -1e-6 and r[2] >= -1e-6 and r[1] <= WIDTH + 1e-6 and r[3] <= DEPTH + 1e-6)
    return (x1 - x0) * (y1 - y0), on


def too_close(rects):
    """Pairs of footprints that, grown by half the distance, overlap (0.001 mm tolerance): pairs closer
    than the distance in x and in y alike. A layout with any such pair is not a valid answer."""
    count = 0
    for i, a in enumerate(rects):
        for b in rects[:i]:
            gap_x = max(b[0] - a[1], a[0] - b[1])
            gap_y = max(b[2] - a[3], a[2] - b[3])
            if gap_x < DISTANCE - 1e-3 and gap_y < DISTANCE - 1e-3:
                count += 1
    return count


def fastest(run, repeats=3):
    """The run with the smallest wall time of a few (the machine may be busy)."""
    return min((run() for _ in range(repeats)), key=lambda r: r[0])


def ours(n):
    start = time.monotonic()
    out = subprocess.run([BENCH, "--layout", str(n)], check=True, capture_output=True, text=True).stdout
    wall = time.monotonic() - start
    rects = []
    for line in out.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        x, y, dx, dy = (float(v) for v in line.split())
        rects.append((x, x + dx, y, y + dy))
    return wall, len(rects), rects


def prusa(n, folder):
    files = []
    for i, (dx, dy, dz) in enumerate(boxes(n)):
        path = os.path.join(folder, "box%03d.stl" % i)
        write_box(path, dx, dy, dz)
        files.append(path)
    target = os.path.join(folder, "out%d.3mf" % n)
    start = time.monotonic()
    subprocess.run(["prusa-slicer", "--export-3mf", "-o", target, "--merge", "--center",
                    "%g,%g" % (WIDTH / 2, DEPTH / 2), "--duplicate-distance", "%g" % DISTANCE] + files,
                   check=True, capture_output=True)
    wall = time.monotonic() - start
    model = zipfile.ZipFile(target).read("3D/3dmodel.model").decode()
    objects = {}
    for m in re.finditer(r'<object id="(\d+)".*?</object>', model, re.S):
        vs = [tuple(float(c) for c in v) for v in
              re.findall(r'<vertex x="([^"]+)" y="([^"]+)" z="([^"]+)"', m.group(0))]
        objects[m.group(1)] = vs
    rects = []
    for oid, t in re.findall(r'<item objectid="(\d+)" transform="([^"]+)"', model):
        a = [float(v) for v in t.split()]
        pts = [(a[0] * x + a[3] * y + a[6] * z + a[9], a[1] * x + a[4] * y + a[7] * z + a[10]) for x, y, z in
               objects[oid]]
        rects.append((min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts),
                      max(p[1] for p in pts)))
    return wall, len(rects), rects


def nest2d(n, folder):
    listing = os.path.join(folder, "boxes%d.txt" % n)
    with open(listing, "w") as o:
        for dx, dy, dz in boxes(n):
            o.write("%d %d %d\n" % (dx, dy, dz))
    start = time.monotonic()
    out = subprocess.run([NEST2D, listing, "%g" % WIDTH, "%g" % DEPTH, "%g" % DISTANCE], check=True,
                         capture_output=True, text=True).stdout
    wall = time.monotonic() - start
    rects = [tuple(float(v) for v in line.split()) for line in out.splitlines() if line.strip()]
    return wall, len(rects), rects


def main():
    print("%-10s %5s %8s %7s %12s %7s %6s %9s %9s" % ("nester", "boxes", "wall s", "placed", "rect mm2", "on bed",
                                                   "close", "wall/ps", "rect/ps"))
    with tempfile.TemporaryDirectory() as folder:
        for n in SIZES:
            rows = [("ours", fastest(lambda: ours(n))), ("prusa", fastest(lambda: prusa(n, folder)))]
            if NEST2D:
                rows.append(("libnest2d", fastest(lambda: nest2d(n, folder))))
            reference = rows[1][1]
            reference_area = summary(reference[2])[0]
            for name, (wall, placed, rects) in rows:
                area, on = summary(rects)
                print("%-10s %5d %8.2f %7d %12.0f %7d %6d %9.2f %9.2f" % (
                    name, n, wall, placed, area, on, too_close(rects), wall / reference[0],
                    area / reference_area if reference_area else 0.0))
    print("close: pairs nearer than the distance in x and y alike (a valid layout has none); "
          "wall/ps and rect/ps: against PrusaSlicer (goals for ours: at most 3 and 1.2)")


main()
