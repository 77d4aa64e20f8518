"""Holds the voxel autoplacement with the application's settings (type 5, footprints, 100 iterations,
5 mm part distance) against PrusaSlicer's arrange on the same seeded boxes (20, 50 and 100 on a
250 x 210 mm platform, PrusaSlicer given the same 5 mm distance): wall time, processor time of all
threads, peak memory, parts placed and the bounding rectangle of the placed footprints; ours also on one
core (taskset). Usage: compare_voxel_peers.py BUILD_DIR"""
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

BUILD = sys.argv[1]
BENCH = os.path.join(BUILD, "bin", "TrevSDK.AM.Nesting.VoxelBench")
SIZES = (20, 50, 100)
WIDTH, DEPTH, DISTANCE = 250.0, 210.0, 5.0


def measured(command):
    """Runs the command; its wall time, processor time (user + system of all threads), peak resident
    memory in MB and standard output."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise RuntimeError("%s failed with status %d" % (command[0], status))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out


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
    """Bounding rectangle (mm2) of the rectangles and how many lie on the platform."""
    if not rects:
        return 0.0, 0
    x0 = min(r[0] for r in rects)
    x1 = max(r[1] for r in rects)
    y0 = min(r[2] for r in rects)
    y1 = max(r[3] for r in rects)
    eps = 1e-3
    on = sum(1 for r in rects if r[0] >= -eps and r[2] >= -eps and r[1] <= WIDTH + eps and r[3] <= DEPTH + eps)
    return (x1 - x0) * (y1 - y0), on


def closest(rects):
    """The smallest gap between two footprints (the larger of the x and y gaps of a pair)."""
    best = float("inf")
    for i, a in enumerate(rects):
        for b in rects[:i]:
            best = min(best, max(b[0] - a[1], a[0] - b[1], b[2] - a[3], a[2] - b[3]))
    return best


def fastest(run, repeats=3):
    """The run with the smallest wall time of a few (the machine may be shared)."""
    return min((run() for _ in range(repeats)), key=lambda r: r[0])


def ours(n, one_core):
    command = ([ "taskset", "-c", "0"] if one_core else []) + [BENCH, "--layout", str(n)]
    wall, cpu, rss, out = measured(command)
    rects = [tuple(float(v) for v in line.split()) for line in out.splitlines()
             if line.strip() and not line.startswith("#")]
    return wall, cpu, rss, rects


def prusa(n, folder):
    files = []
    for i, (dx, dy, dz) in enumerate(boxes(n)):
        path = os.path.join(folder, "box%03d.stl" % i)
        write_box(path, dx, dy, dz)
        files.append(path)
    target = os.path.join(folder, "out%d.3mf" % n)
    wall, cpu, rss, _ = measured(["prusa-slicer", "--export-3mf", "-o", target, "--merge", "--center",
                                  "%g,%g" % (WIDTH / 2, DEPTH / 2), "--duplicate-distance", "%g" % DISTANCE] + files)
    model = zipfile.ZipFile(target).read("3D/3dmodel.model").decode()
    objects = {}
    for m in re.finditer(r'<object id="(\d+)".*?</object>', model, re.S):
        objects[m.group(1)] = [tuple(float(c) for c in v) for v in
                               re.findall(r'<vertex x="([^"]+)" y="([^"]+)" z="([^"]+)"', m.group(0))]
    rects = []
    for oid, t in re.findall(r'<item objectid="(\d+)" transform="([^"]+)"', model):
        a = [float(v) for v in t.split()]
        pts = [(a[0] * x + a[3] * y + a[6] * z + a[9], a[1] * x + a[4] * y + a[7] * z + a[10])
               for x, y, z in objects[oid]]
        rects.append((min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts),
                      max(p[1] for p in pts)))
    return wall, cpu, rss, rects


def main():
    print("%-13s %5s %8s %8s %7s %7s %7s %10s %7s %8s %8s" % (
        "nester", "parts", "wall s", "cpu s", "MB", "placed", "on bed", "rect mm2", "gap mm", "wall/ps",
        "rect/ps"))
    with tempfile.TemporaryDirectory() as folder:
        for n in SIZES:
            reference = fastest(lambda: prusa(n, folder))
            reference_area = summary(reference[3])[0]
            rows = [("ours", fastest(lambda: ours(n, False))), ("ours, 1 core", fastest(lambda: ours(n, True))),
                    ("prusa", reference)]
            for name, (wall, cpu, rss, rects) in rows:
                area, on = summary(rects)
                print("%-13s %5d %8.3f %8.3f %7.1f %7d %7d %10.0f %7.2f %8.2f %8.2f" % (
                    name, n, wall, cpu, rss, len(rects), on, area, closest(rects), wall / reference[0],
                    area / reference_area if reference_area else 0.0))
    print("cpu: user + system time of all threads; gap: smallest distance between two footprints; "
          "wall/ps and rect/ps: against PrusaSlicer (goals for ours: at most 3 and 1.2)")


main()
