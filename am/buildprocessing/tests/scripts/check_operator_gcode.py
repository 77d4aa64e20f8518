#!/usr/bin/env python3
"""Reads a G-code file with Printrun's gcoder and follows the head with a small reader of its own.

Usage: check_operator_gcode.py FILE --box XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX [--heights]

Prints one line of KEY=VALUE pairs:
  lines     lines of the file; parsed: lines gcoder read; unparsed: non-comment lines without a command
  layers    distinct Z of extruding moves; zfirst: Z of the first extruding move; ztop: the highest one
  outside   moves whose end leaves the box
  heights   with --heights: the Z of every layer in which gcoder finds an extruding move, comma-separated
Exit status 2 when gcoder cannot be imported.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 4, "testsupport",
                                "scripts"))
from gcodecheck import load_gcoder, words  # noqa: E402

gcoder = load_gcoder()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--box", required=True)
    parser.add_argument("--heights", action="store_true")
    args = parser.parse_args()
    box = [float(v) for v in args.box.split(",")]
    with open(args.file) as handle:
        lines = handle.read().splitlines()

    code = gcoder.GCode(lines)
    unparsed = sum(1 for l in code.lines if l.raw.split(";", 1)[0].strip() and not l.command)

    pos = {"X": 0.0, "Y": 0.0, "Z": 0.0, "E": 0.0}
    relative = False
    relative_e = False
    zs = []
    outside = 0
    for raw in lines:
        command, v = words(raw)
        if command is None:
            continue
        if command == "G90":
            relative = False
        elif command == "G91":
            relative = True
        elif command == "M82":
            relative_e = False
        elif command == "M83":
            relative_e = True
        elif command == "G92":
            for k in v:
                if k in pos:
                    pos[k] = v[k]
        elif command in ("G0", "G1"):
            new = dict(pos)
            for k in ("X", "Y", "Z"):
                if k in v:
                    new[k] = pos[k] + v[k] if relative else v[k]
            de = 0.0
            if "E" in v:
                de = v["E"] if (relative or relative_e) else v["E"] - pos["E"]
                new["E"] = pos["E"] + de
            moves = "X" in v or "Y" in v
            if moves and not (box[0] - 1e-6 <= new["X"] <= box[1] + 1e-6 and box[2] - 1e-6 <= new["Y"] <= box[3] + 1e-6
                              and box[4] - 1e-6 <= new["Z"] <= box[5] + 1e-6):
                outside += 1
            if moves and de > 1e-9:
                if not zs or abs(zs[-1] - new["Z"]) > 1e-9:
                    zs.append(new["Z"])
            pos = new
    distinct = sorted(set(round(z, 6) for z in zs))
    print("lines=%d parsed=%d unparsed=%d layers=%d zfirst=%.4f ztop=%.4f outside=%d" % (
        len(lines), len(code.lines), unparsed, len(distinct), zs[0] if zs else -1.0,
        max(zs) if zs else -1.0, outside), end="")
    if args.heights:
        layers = sorted(set(round(layer.z, 4) for layer in code.all_layers if layer.z is not None and any(
            l.command in ("G0", "G1") and (l.x is not None or l.y is not None) and l.e is not None for l in layer)))
        print(" heights=" + ",".join("%.4f" % z for z in layers), end="")
    print()


if __name__ == "__main__":
    main()
