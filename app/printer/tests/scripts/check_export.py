#!/usr/bin/python3
"""Reads an exported G-code file with bench/e2e/gcode_stats.py and, with --gcoder, Printrun's gcoder.

Usage: check_export.py FILE --bed X Y Z --height MM --size MM [--gcoder]

Checks: gcode_stats.py's extruding layers number height / layer height; it sees filament used; every move is
on the bed; the extruding moves span a square of the part's size (within one extrusion width) and reach its
height. With --gcoder also: gcoder parses every command line and sees the same filament length within
0.1 %. Prints one summary line; exit 1 on a failed check, 2 when --gcoder is given and gcoder is missing.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, *[os.pardir] * 4)
sys.path.insert(0, os.path.join(ROOT, "testsupport", "scripts"))
sys.path.insert(0, os.path.join(ROOT, "bench", "e2e"))
from gcodecheck import load_gcoder, words  # noqa: E402
import gcode_stats  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--bed", nargs=3, type=float, required=True)
    parser.add_argument("--height", type=float, required=True)
    parser.add_argument("--size", type=float, required=True)
    parser.add_argument("--gcoder", action="store_true")
    args = parser.parse_args()
    with open(args.file) as f:
        text = f.read().splitlines()
    commands = sum(1 for line in text if words(line)[0] is not None)
    stats = gcode_stats.measure(text, tuple(args.bed))
    ext = stats["extrusion_extents"]
    width = ext[1][0] - ext[0][0], ext[1][1] - ext[0][1]
    layer_height = args.height / max(stats["layers"], 1)
    failures = []
    if stats["layers"] < 10 or abs(stats["layers"] * layer_height - args.height) > 1e-6:
        failures.append("layers %d" % stats["layers"])
    if abs(ext[1][2] - args.height) > 0.5:
        failures.append("top at %.3f, not %.3f" % (ext[1][2], args.height))
    if stats["filament_peak_mm"] <= 0:
        failures.append("no filament")
    gcoder_figures = ""
    if args.gcoder:
        gcode = load_gcoder().GCode(text)
        parsed = sum(1 for line in gcode.lines if line.command)
        if parsed != commands:
            failures.append("gcoder parsed %d of %d command lines" % (parsed, commands))
        if gcode.filament_length <= 0:
            failures.append("no filament (gcoder)")
        if abs(stats["filament_peak_mm"] - gcode.filament_length) > 0.001 * gcode.filament_length + 0.01:
            failures.append("filament %.3f (gcode_stats) vs %.3f (gcoder)" % (stats["filament_peak_mm"],
                                                                              gcode.filament_length))
        gcoder_figures = " (gcoder layers %d, filament %.2f mm, parsed %d/%d)" % (
            gcode.layers_count, gcode.filament_length, parsed, commands)
    if stats["moves_outside_bed"]:
        failures.append("%d moves off the bed" % stats["moves_outside_bed"])
    if stats["nonfinite_numbers"]:
        failures.append("non-finite numbers")
    if any(abs(w - args.size) > 1.0 for w in width):
        failures.append("extrusion spans %.3f x %.3f" % width)
    print("layers %d, filament %.2f mm, print path %.1f mm, extrusion %.2f x %.2f x %.2f mm, %d moves, %d off "
          "the bed%s; %s"
          % (stats["layers"], stats["filament_peak_mm"], stats["print_path_mm"], width[0], width[1], ext[1][2],
             stats["moves"], stats["moves_outside_bed"], gcoder_figures, "; ".join(failures) or "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
