#!/usr/bin/env python3
"""Parses G-code lines with Printrun's gcoder and prints, per line, the command and the values gcoder
read (S from the raw line): "COMMAND S=.. X=.. Y=.. E=.. F=..", one line each (absent values left out). Exit status 2 when
gcoder cannot be imported."""
import sys

try:
    from printrun import gcoder
except ImportError as error:
    print("printrun.gcoder not available: %s" % error)
    sys.exit(2)

lines = [line.rstrip("\n") for line in open(sys.argv[1])]
code = gcoder.GCode(lines)
for line in code.lines:
    fields = [line.command or "?"]
    for name in ("S", "X", "Y", "E", "F"):
        value = getattr(line, name.lower(), None) if name != "S" else None
        if name == "S":  # gcoder keeps the S word of an M code only in the raw line
            for part in line.raw.split()[1:]:
                if part.startswith("S"):
                    value = float(part[1:])
        if value is not None:
            fields.append("%s=%g" % (name, value))
    print(" ".join(fields))
