#!/usr/bin/env python3
"""Checks an InssTek machine program on its own terms.

Every line must end in CR LF (the lone CR bytes after the header, a path start and the footer stand alone
before the next line). Prints the summed length (mm) of the G1 moves between each path start (M63) and
path end (M60) and the number of paths, as "length paths"; exits 1 on a bad line end.
"""
import math
import sys


def main(path):
    data = open(path, "rb").read()
    # A lone CR byte follows these blocks; drop it before splitting into CR LF lines.
    lines = []
    rest = data
    while rest:
        if rest.startswith(b"\r") and not rest.startswith(b"\r\n"):
            rest = rest[1:]
            continue
        end = rest.find(b"\r\n")
        if end < 0:
            print("line without CR LF:", rest[:40])
            return 1
        line = rest[:end]
        if b"\n" in line or b"\r" in line:
            print("stray line end in", line)
            return 1
        lines.append(line.decode("ascii"))
        rest = rest[end + 2:]
    inside = False
    total = 0.0
    paths = 0
    x = y = 0.0
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "M63":
            inside = True
            paths += 1
        elif words[0] == "M60":
            inside = False
        elif words[0] == "G1":
            nx = float(words[1][1:])
            ny = float(words[2][1:])
            if inside:
                total += math.hypot(nx - x, ny - y)
            x, y = nx, ny
    print("%.6f %d" % (total, paths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
