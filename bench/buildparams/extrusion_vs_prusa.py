#!/usr/bin/env python3
"""The comparison of extrusion-vs-prusa.sh: for each row, our e/L and F (from the benchmark program's
--row mode), PrusaSlicer's perimeter moves above the first layer, and the ratios. Exit status 1 when a
figure is off by more than 1 %."""
import math
import os
import re
import statistics
import struct
import subprocess
import sys

ROWS = [  # h, w, d, speed (mm/s)
    (0.1, 0.4, 1.75, 30.0),
    (0.2, 0.4, 1.75, 40.0),
    (0.3, 0.6, 2.85, 25.0),
    (0.2, 0.6, 1.75, 50.0),
    (0.15, 0.4, 2.85, 35.0),
]


def cube(path, size=20.0):
    v = [(x, y, z) for x in (0, size) for y in (0, size) for z in (0, size)]
    faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
             (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
    with open(path, "wb") as f:
        f.write(b"\0" * 80 + struct.pack("<I", len(faces)))
        for a, b, c in faces:
            f.write(struct.pack("<3f", 0, 0, 0))
            for i in (a, b, c):
                f.write(struct.pack("<3f", *v[i]))
            f.write(b"\0\0")


def prusa_perimeters(gcode, h):
    """e/L and F of the perimeter moves above the first layer (absolute E reset by G92)."""
    x = y = z = e = 0.0
    f = 0.0
    relative = False
    kind = ""
    ratios, feeds = [], []
    for line in open(gcode):
        if line.startswith(";TYPE:"):
            kind = line[6:].strip()
            continue
        words = line.split(";")[0].split()
        if not words:
            continue
        if words[0] == "M83":
            relative = True
        elif words[0] == "M82":
            relative = False
        elif words[0] == "G92":
            for w in words[1:]:
                if w[0] == "E":
                    e = float(w[1:])
        elif words[0] in ("G1", "G0"):
            values = {w[0]: float(w[1:]) for w in words[1:] if re.match(r"^[XYZEF]-?[\d.]+$", w)}
            nx, ny, nz = values.get("X", x), values.get("Y", y), values.get("Z", z)
            f = values.get("F", f)
            de = 0.0
            if "E" in values:
                de = values["E"] if relative else values["E"] - e
                e = e + values["E"] if relative else values["E"]
            length = math.hypot(nx - x, ny - y)
            if de > 0 and length > 1.0 and nz > h * 1.5 and "erimeter" in kind:
                ratios.append(de / length)
                feeds.append(f)
            x, y, z = nx, ny, nz
    return statistics.median(ratios), statistics.median(feeds), len(ratios)


def main():
    bench, work = sys.argv[1], sys.argv[2]
    stl = os.path.join(work, "cube.stl")
    cube(stl)
    worst = 0.0
    for h, w, d, speed in ROWS:
        ours = dict(kv.split("=") for kv in subprocess.check_output([bench, "--row=%g,%g,%g,%g" % (h, w, d, speed)]).decode().split())
        our_el, our_f = float(ours["eL"]), float(ours["F"])
        out = os.path.join(work, "cube.gcode")
        subprocess.run(["prusa-slicer", "--export-gcode", "--layer-height", str(h), "--first-layer-height", str(h),
                        "--extrusion-width", str(w), "--nozzle-diameter", str(w), "--filament-diameter", str(d),
                        "--perimeter-speed", str(speed), "--external-perimeter-speed", str(speed),
                        "--small-perimeter-speed", str(speed), "--perimeter-generator", "classic",
                        "--no-cooling", "--slowdown-below-layer-time", "0", "--perimeters", "3",
                        "--fill-density", "20%", "--skirts", "0", "--use-relative-e-distances",
                        "-o", out, stl], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        their_el, their_f, moves = prusa_perimeters(out, h)
        area = math.pi * d * d / 4.0
        closed_prusa = h * (w - h * (1 - math.pi / 4)) / area
        expected_ratio = w / (w - h * (1 - math.pi / 4))
        ratio = our_el / their_el
        errors = (abs(their_el / closed_prusa - 1), abs(their_f / (60 * speed) - 1), abs(our_f / (60 * speed) - 1),
                  abs(ratio / expected_ratio - 1))
        worst = max(worst, *errors)
        print("h=%.2f w=%.1f d=%.2f v=%g: prusa e/L=%.6f (closed %.6f, %d moves) F=%.0f; ours e/L=%.6f F=%.0f; "
              "ours/prusa=%.5f expected %.5f" % (h, w, d, speed, their_el, closed_prusa, moves, their_f, our_el, our_f,
                                                 ratio, expected_ratio))
    print("largest relative deviation: %.4f %%" % (worst * 100))
    sys.exit(0 if worst <= 0.01 else 1)


if __name__ == "__main__":
    main()
