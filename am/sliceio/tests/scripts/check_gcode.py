#!/usr/bin/env python3
"""Checks a G-code file of the FDM writer with Printrun's gcoder and with a small reader of its own.

Usage: check_gcode.py FILE --zs Z1,Z2,... --box XMIN,XMAX,YMIN,YMAX --length L --per-mm K --prime P
       check_gcode.py FILE --duration-at-least SECONDS

The first form compares gcoder's extruding Z levels, XY extents and filament length with the reader's
(E summed between "G92 E0" resets, path length of the extruding moves) and with the closed forms the test
passes in: the extents of the input, the extruding length L and E = K * L + P (P: the priming of the first
tool selection). The second form checks gcoder's time estimate. Prints the figures; exit status 1 on a
mismatch, 2 when gcoder cannot be imported.
"""
import argparse
import math
import sys

try:
    from printrun import gcoder
except ImportError as error:  # pragma: no cover - reported by the test as a skip
    print("printrun.gcoder not available: %s" % error)
    sys.exit(2)


def own_reader(lines):
    """Absolute positions; E is summed between G92 E0 resets; extruding moves raise E along X/Y."""
    x = y = z = e = 0.0
    total_at_resets = 0.0
    length = 0.0
    zs = set()
    box = [math.inf, -math.inf, math.inf, -math.inf]
    for raw in lines:
        text = raw.split(";", 1)[0].strip()
        if not text:
            continue
        words = text.split()
        values = {}
        for w in words[1:]:
            values[w[0]] = float(w[1:])
        command = words[0]
        if command == "G92":
            if "E" in values:
                total_at_resets += e - values["E"]
                e = values["E"]
            continue
        if command not in ("G0", "G1"):
            continue
        nx, ny, nz = values.get("X", x), values.get("Y", y), values.get("Z", z)
        ne = values.get("E", e)
        moves_xy = "X" in values or "Y" in values
        if ne > e and moves_xy:
            length += math.hypot(nx - x, ny - y)
            zs.add(round(nz, 6))
            for px, py in ((x, y), (nx, ny)):
                box = [min(box[0], px), max(box[1], px), min(box[2], py), max(box[3], py)]
        x, y, z, e = nx, ny, nz, ne
    return sorted(zs), box, length, total_at_resets + e


def close(a, b, tolerance):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--zs")
    parser.add_argument("--box")
    parser.add_argument("--length", type=float)
    parser.add_argument("--per-mm", type=float)
    parser.add_argument("--prime", type=float, default=0.0)
    parser.add_argument("--duration-at-least", type=float)
    args = parser.parse_args()

    with open(args.file) as handle:
        lines = handle.read().splitlines()
    code = gcoder.GCode(lines)
    failures = []
    # Every line must parse: a line that is not only a comment has a command.
    for number, line in enumerate(code.lines, 1):
        if line.raw.split(";", 1)[0].strip() and not line.command:
            failures.append("line %d does not parse: %r" % (number, line.raw))

    if args.duration_at_least is not None:
        seconds = code.duration.total_seconds()
        print("gcoder duration %.0f s (at least %.0f s asked), %d layers" % (seconds, args.duration_at_least,
                                                                             code.layers_count))
        if seconds < args.duration_at_least:
            failures.append("estimated %.0f s is below %.0f s" % (seconds, args.duration_at_least))
    else:
        expected_zs = [float(v) for v in args.zs.split(",")]
        expected_box = [float(v) for v in args.box.split(",")]
        reader_zs, reader_box, reader_length, reader_e = own_reader(lines)
        gcoder_zs = sorted(z for z in code.all_zs if z is not None)
        gcoder_box = [code.xmin, code.xmax, code.ymin, code.ymax]
        closed_e = args.per_mm * args.length + args.prime
        print("lines %d, gcoder layers %d" % (len(lines), code.layers_count))
        print("Z levels: gcoder %s, reader %s, input %s" % (gcoder_zs, reader_zs, expected_zs))
        print("XY box: gcoder %s, reader %s, input %s" % (gcoder_box, reader_box, expected_box))
        print("filament: gcoder %.6f mm, reader %.6f mm, closed form %.6f mm (%.6f mm path, reader %.6f mm)"
              % (code.filament_length, reader_e, closed_e, args.length, reader_length))
        if len(gcoder_zs) != len(expected_zs) or any(not close(a, b, 1e-6) for a, b in zip(gcoder_zs, expected_zs)):
            failures.append("gcoder Z levels differ from the input")
        if reader_zs != [round(z, 6) for z in expected_zs]:
            failures.append("reader Z levels differ from the input")
        for name, box in (("gcoder", gcoder_box), ("reader", reader_box)):
            if any(not close(a, b, 1e-6) for a, b in zip(box, expected_box)):
                failures.append("%s XY box differs from the input" % name)
        if not close(reader_length, args.length, 1e-6):
            failures.append("reader path length differs from the input")
        if not close(code.filament_length, reader_e, 1e-6):
            failures.append("gcoder and reader filament lengths differ")
        if not close(reader_e, closed_e, 1e-5):
            failures.append("filament length differs from the closed form")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
