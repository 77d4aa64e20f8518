#!/usr/bin/python3
"""Compares the lines a fake firmware received with the commands of a G-code file.

Usage: compare_stream.py RECORD GCODE [--skip N] [--host-heating-waits]

RECORD is fake_marlin.py's record (lines as received); the first N lines are left out (an earlier
print). Every numbered line must carry the XOR checksum of the text before its "*". Line numbers and
checksums are dropped, and so are refused lines ("#"), temperature polls (M105) and line-number resets
(M110); a resent line counts once. The file's commands (comments and blank lines dropped, spaces
normalised) must come as one unbroken run, in order; what the print host sends before and after it may
only be its own power, heater, fan, tool and motor commands (HOST). With --host-heating-waits the host waits
for heating itself, so a file's M109 (nozzle 0 or 1) is streamed as M104 and its M190 as M140 with the same words. Prints one summary line; exit 1 on a
difference.
"""
import argparse
import sys


def command(text):
    text = text.split(";", 1)[0]
    return " ".join(text.split())


HOST = {"M80", "M104", "M109", "M140", "M190", "M106", "M107", "M84", "T0", "T1"}


def word(cmd):
    return cmd.split(" ", 1)[0].upper() if cmd else ""


def as_streamed(cmd):
    """A file command as the print host sends it: blocking heater waits become plain settings."""
    w = word(cmd)
    tool = next((t[1:] for t in cmd.split()[1:] if t[:1].upper() == "T"), "0")
    if w == "M109" and tool in ("0", "1"):
        return "M104" + cmd[4:]
    if w == "M190":
        return "M140" + cmd[4:]
    return cmd


def skipped(cmd):
    word = cmd.split(" ", 1)[0].upper() if cmd else ""
    return not cmd or word in ("M105", "M110")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("gcode")
    parser.add_argument("--skip", type=int, default=0)
    parser.add_argument("--host-heating-waits", action="store_true")
    args = parser.parse_args()
    with open(args.record, encoding="latin-1") as f:
        received = f.read().splitlines()[args.skip:]
    with open(args.gcode, encoding="latin-1") as f:
        expected = [c for c in (command(line) for line in f) if not skipped(c)]
    if args.host_heating_waits:
        expected = [as_streamed(c) for c in expected]

    streamed, bad_checksums, numbered, refused = [], 0, 0, 0
    seen = set()
    for line in received:
        if line.startswith("#"):
            refused += 1
            continue
        if line.startswith("N"):
            star = line.rfind("*")
            body = line[:star] if star >= 0 else line
            xor = 0
            for b in body.encode("latin-1"):
                xor ^= b
            if star < 0 or line[star + 1:].strip() != str(xor):
                bad_checksums += 1
            numbered += 1
            number, _, text = body.partition(" ")
            if word(command(text)) == "M110":
                seen = set()  # numbering starts again
            elif number in seen:
                continue
            seen.add(number)
        else:
            text = line
        cmd = command(text)
        if not skipped(cmd):
            streamed.append(cmd)

    failures = []
    if bad_checksums:
        failures.append("%d bad checksums" % bad_checksums)
    start = next((i for i in range(len(streamed) - len(expected) + 1)
                  if streamed[i:i + len(expected)] == expected), None) if expected else None
    if start is None:
        at = next((i for i, (a, b) in enumerate(zip(streamed, expected)) if a != b),
                  min(len(streamed), len(expected)))
        failures.append("the file's commands are not streamed as one run (first difference at %d: %r, %r)" % (
            at, streamed[at] if at < len(streamed) else None, expected[at] if at < len(expected) else None))
        before, after = [], []
    else:
        before, after = streamed[:start], streamed[start + len(expected):]
        foreign = [c for c in before + after if word(c) not in HOST]
        if foreign:
            failures.append("host sent %d other commands, first %r" % (len(foreign), foreign[0]))
    print("%d commands streamed (%d numbered lines, %d refused), %d in the file; host before: %s; after: %s; %s"
          % (len(streamed), numbered, refused, len(expected), " ".join(before) or "none",
             " ".join(after) or "none", "; ".join(failures) or "the file streamed unchanged, checksums ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
