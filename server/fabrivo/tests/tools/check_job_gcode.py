#!/usr/bin/python3
"""Reads a generated G-code file and checks it against what the job reported.

Usage: check_job_gcode.py FILE --height MM --box XMIN,XMAX,YMIN,YMAX --filament MM [--gcoder]

Checks: the layers of extruding moves number height / layer height (the layer height taken from the
spacing of the layers); every move ends inside the box. With --gcoder also: Printrun's gcoder parses
every command line and the job's filament equals gcoder's filament length within 0.1 %. Prints one
summary line; exit 1 on a failed check, 2 when --gcoder is given and gcoder is missing.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 4, "testsupport",
                                "scripts"))
from gcodecheck import load_gcoder, words  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--height", type=float, required=True)
    parser.add_argument("--box", required=True)
    parser.add_argument("--filament", type=float, required=True)
    parser.add_argument("--gcoder", action="store_true")
    args = parser.parse_args()
    box = [float(v) for v in args.box.split(",")]
    with open(args.file) as f:
        text = f.read().splitlines()
    commands = [l for l in text if words(l)[0] is not None]

    zs = set()
    outside = 0
    x = y = z = e = 0.0
    for line in commands:
        cmd, v = words(line)
        if cmd not in ("G0", "G1"):
            if cmd == "G92" and "E" in v:
                e = v["E"]
            continue
        x, y, z = v.get("X", x), v.get("Y", y), v.get("Z", z)
        if "E" in v:
            if v["E"] > e:
                zs.add(round(z, 4))
            e = v["E"]
        if not (box[0] - 1e-3 <= x <= box[1] + 1e-3 and box[2] - 1e-3 <= y <= box[3] + 1e-3):
            outside += 1
    layers = sorted(zs)
    spacing = sorted(b - a for a, b in zip(layers, layers[1:]))
    layer_height = spacing[len(spacing) // 2] if spacing else 0
    expected_layers = round(args.height / layer_height) if layer_height else 0
    ok = abs(len(layers) - expected_layers) <= 1 and outside == 0
    summary = "commands=%d layers=%d expected_layers=%d layer_height=%.4f outside=%d job_filament=%.3f" % (
        len(commands), len(layers), expected_layers, layer_height, outside, args.filament)
    if args.gcoder:
        gcode = load_gcoder().GCode(text)
        parsed = sum(1 for l in gcode.lines if l.command)
        filament = gcode.filament_length
        relative = abs(filament - args.filament) / filament if filament else 1
        summary += " parsed=%d gcoder_filament=%.3f" % (parsed, filament)
        ok = ok and parsed == len(commands) and relative <= 0.001
    print(summary)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
