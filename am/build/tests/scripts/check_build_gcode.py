#!/usr/bin/env python3
"""Reads a G-code file of an FDM build with a small reader of its own and, with --gcoder, Printrun's gcoder.

Usage: check_build_gcode.py FILE --width W --height H [--box XMIN,XMAX,YMIN,YMAX] [--seam D] [--gcoder]

Prints one line of figures as KEY=VALUE pairs:
  unparsed     with --gcoder: lines that are not comments and that gcoder finds no command in
  nonfinite    lines with nan or inf
  outside      moves that leave the box
  zfirst       Z of the first extruding move; layers: number of distinct extruding Z
  volume       W * H * (length of the extruding moves), mm^3
  changes      tool changes (a T word that selects another tool) inside a layer, per layer, comma separated
  boundary     tool changes between two layers
  loops        closed extruding loops; ghosts: loops followed by one travel move D long;
  inside       clockwise loops whose travel move ends inside them; clockwise: clockwise loops
  idle         toolpath blocks (from a comment line to the next) without an extruding move, other than an
               inward seam move (one travel move D long)
Exit status 2 when --gcoder is given and gcoder cannot be imported.
"""
import argparse
import os
import math
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 4, "testsupport",
                                "scripts"))
from gcodecheck import load_gcoder, words  # noqa: E402


def inside(point, loop):
    x, y = point
    result = False
    for (x1, y1), (x2, y2) in zip(loop, loop[1:] + loop[:1]):
        if (y1 > y) != (y2 > y):
            cross = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if cross > x:
                result = not result
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--width", type=float, required=True)
    parser.add_argument("--height", type=float, required=True)
    parser.add_argument("--box")
    parser.add_argument("--seam", type=float, default=0.0)
    parser.add_argument("--gcoder", action="store_true")
    args = parser.parse_args()
    with open(args.file) as handle:
        lines = handle.read().splitlines()

    figures = ""
    if args.gcoder:
        code = load_gcoder().GCode(lines)
        figures = "unparsed=%d " % sum(1 for l in code.lines if l.raw.split(";", 1)[0].strip() and not l.command)
    nonfinite = sum(1 for l in lines if "nan" in l.split(";", 1)[0].lower() or "inf" in l.split(";", 1)[0].lower())
    box = [float(v) for v in args.box.split(",")] if args.box else None

    x = y = z = e = 0.0
    tool = None
    length = 0.0
    zs = []
    outside = 0
    events = []  # ("move", z, extruding, (x0, y0), (x1, y1)) or ("tool", n)
    blocks = []  # per toolpath block: (extruding, length) of each move
    block = None
    for raw in lines:
        if raw.startswith(";"):
            block = [] if raw[1:].strip() and not raw.startswith("; LAYER") else None
            if block is not None:
                blocks.append(block)
            continue
        command, v = words(raw)
        if command is None:
            continue
        if command.startswith("T") and command[1:].isdigit():
            n = int(command[1:])
            if tool is not None and n != tool:
                events.append(("tool", n))
            tool = n
            continue
        if command == "G92":
            if "E" in v:
                e = v["E"]
            continue
        if command not in ("G0", "G1"):
            continue
        nx, ny, nz, ne = v.get("X", x), v.get("Y", y), v.get("Z", z), v.get("E", e)
        moves = "X" in v or "Y" in v
        extruding = moves and ne > e + 1e-9
        if moves and box and not (box[0] - 1e-6 <= nx <= box[1] + 1e-6 and box[2] - 1e-6 <= ny <= box[3] + 1e-6):
            outside += 1
        if extruding:
            length += math.hypot(nx - x, ny - y)
            if not zs or abs(zs[-1] - nz) > 1e-9:
                zs.append(nz)
        if moves:
            events.append(("move", nz, extruding, (x, y), (nx, ny)))
            if block is not None:
                block.append((extruding, math.hypot(nx - x, ny - y)))
        x, y, z, e = nx, ny, nz, ne

    # Tool changes by layer: the Z of the extruding moves before and after each change.
    changes = {}
    boundary = 0
    last_z = None
    pending = 0
    for ev in events:
        if ev[0] == "tool":
            pending += 1
        elif ev[2]:
            if pending:
                if last_z is not None and abs(last_z - ev[1]) > 1e-9:
                    boundary += pending
                else:
                    changes[ev[1]] = changes.get(ev[1], 0) + pending
                pending = 0
            last_z = ev[1]
    layer_changes = [changes.get(zz, 0) for zz in sorted(set(round(q, 6) for q in zs))]

    # Closed extruding loops and the move after each.
    loops = ghosts = inner = clockwise = 0
    moves = [ev for ev in events if ev[0] == "move"]
    i = 0
    while i < len(moves):
        if not moves[i][2]:
            i += 1
            continue
        j = i
        points = [moves[i][3]]
        while j < len(moves) and moves[j][2]:
            points.append(moves[j][4])
            j += 1
        start, end = points[0], points[-1]
        if len(points) >= 4 and math.hypot(start[0] - end[0], start[1] - end[1]) < 1e-4:
            loops += 1
            ring = points[:-1]
            area = sum((b[0] - a[0]) * (b[1] + a[1]) for a, b in zip(ring, ring[1:] + ring[:1])) / 2
            if j < len(moves) and not moves[j][2]:
                step = moves[j]
                if abs(math.hypot(step[4][0] - step[3][0], step[4][1] - step[3][1]) - args.seam) < 0.01:
                    ghosts += 1
                    if area > 0:
                        clockwise += 1
                        if inside(step[4], ring):
                            inner += 1
        i = max(j, i + 1)

    seam_move = lambda b: len(b) == 1 and abs(b[0][1] - args.seam) < 0.01  # noqa: E731
    idle = sum(1 for b in blocks if not any(m[0] for m in b) and not seam_move(b))

    print(figures + "nonfinite=%d outside=%d zfirst=%.4f layers=%d volume=%.3f boundary=%d loops=%d ghosts=%d "
          "clockwise=%d inside=%d idle=%d changes=%s" % (nonfinite, outside, zs[0] if zs else -1, len(zs),
                                                          args.width * args.height * length, boundary, loops,
                                                          ghosts, clockwise, inner, idle,
                                                          ",".join(str(c) for c in layer_changes)))


if __name__ == "__main__":
    main()
