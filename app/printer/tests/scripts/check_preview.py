#!/usr/bin/python3
"""Compares a print preview's layers with the G-code file of the same job.

Usage: check_preview.py GCODE SUMMARY

SUMMARY, written by the preview test: "layers N", "box MINX MINY MINZ MAXX MAXY MAXZ", then one line
"layer Z LENGTH" per layer (millimetres). The G-code is read with bench/e2e/gcode_stats.py (extruding
layers and their extents); the per-layer extrusion length is the XY
length of the extruding moves at each height. Checks: the layer counts are equal, the box is the extents
of the extruding moves within 0.5 mm, each layer's path length is within 10 % of its extrusion length.
Prints a summary; exit 1 on a failed check.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, *[os.pardir] * 4)
sys.path.insert(0, os.path.join(ROOT, "testsupport", "scripts"))
sys.path.insert(0, os.path.join(ROOT, "bench", "e2e"))
from gcodecheck import words  # noqa: E402
import gcode_stats  # noqa: E402


def extrusion_per_layer(lines):
    """XY length of the extruding moves per height (rounded to 0.1 um)."""
    pos = {"X": 0.0, "Y": 0.0, "Z": 0.0, "E": 0.0}
    absolute, absolute_e = True, True
    lengths = {}
    for line in lines:
        command, values = words(line)
        if command in ("G90", "G91"):
            absolute = command == "G90"
        elif command in ("M82", "M83"):
            absolute_e = command == "M82"
        elif command == "G92":
            for k, v in values.items():
                if k in pos:
                    pos[k] = v
        elif command in ("G0", "G1"):
            new = dict(pos)
            for k in "XYZ":
                if k in values:
                    new[k] = values[k] if absolute else pos[k] + values[k]
            if "E" in values:
                new["E"] = values["E"] if absolute_e else pos["E"] + values["E"]
            if new["E"] > pos["E"] + 1e-9:
                d = math.hypot(new["X"] - pos["X"], new["Y"] - pos["Y"])
                if d > 0:
                    z = round(new["Z"], 4)
                    lengths[z] = lengths.get(z, 0.0) + d
            pos = new
    return lengths


def main():
    gcode_path, summary_path = sys.argv[1], sys.argv[2]
    with open(gcode_path) as f:
        text = f.read().splitlines()
    with open(summary_path) as f:
        summary = [line.split() for line in f if line.strip()]
    count = int(summary[0][1])
    box = [float(v) for v in summary[1][1:7]]
    layers = [(float(z), float(length)) for _, z, length in summary[2:]]
    stats = gcode_stats.measure(text)
    ext = stats["extrusion_extents"]
    per_layer = extrusion_per_layer(text)
    failures = []
    if count != stats["layers"] or count != len(per_layer):
        failures.append("preview %d layers, gcode_stats %d, extruding heights %d"
                        % (count, stats["layers"], len(per_layer)))
    worst_box = max(abs(box[i] - ext[0][i]) for i in range(3))
    worst_box = max(worst_box, max(abs(box[3 + i] - ext[1][i]) for i in range(3)))
    if worst_box > 0.5:
        failures.append("box %s vs extruding extents %s" % (box, ext))
    heights = sorted(per_layer)
    worst, worst_at, gaps = 0.0, None, []
    for (z, length), gz in zip(layers, heights):
        expected = per_layer[gz]
        ratio = abs(length - expected) / expected if expected > 0 else float("inf")
        if ratio > worst:
            worst, worst_at = ratio, z
        if ratio > 0.10:
            gaps.append("%.2f: %.1f vs %.1f mm" % (z, length, expected))
    if gaps:
        failures.append("layers off by more than 10 %%: %s" % "; ".join(gaps[:5]))
    print("preview %d layers, gcode_stats %d layers; box off by at most %.3f mm; path length "
          "off by at most %.1f %% (at z %s); %s"
          % (count, stats["layers"], worst_box, 100 * worst, worst_at,
             "; ".join(failures) or "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
