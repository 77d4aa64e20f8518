#!/usr/bin/python3
"""Compares the lines a fake firmware received with the commands of a G-code file.

Usage: compare_stream.py RECORD GCODE [--skip N]

RECORD is fake_marlin.py's record (lines as received); the first N lines are left out (an earlier
print). Every numbered line must carry the XOR checksum of the text before its "*". Line numbers and
checksums are dropped, and so are refused lines ("#"), temperature polls (M105) and line-number resets
(M110); a resent line counts once. What is left must equal the file's commands (comments and blank
lines dropped, spaces normalised), in order. Prints one summary line; exit 1 on a difference.
"""
import argparse
import sys


def command(text):
    text = text.split(";", 1)[0]
    return " ".join(text.split())


def skipped(cmd):
    word = cmd.split(" ", 1)[0].upper() if cmd else ""
    return not cmd or word in ("M105", "M110")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("gcode")
    parser.add_argument("--skip", type=int, default=0)
    args = parser.parse_args()
    with open(args.record, encoding="latin-1") as f:
        received = f.read().splitlines()[args.skip:]
    with open(args.gcode, encoding="latin-1") as f:
        expected = [c for c in (command(line) for line in f) if not skipped(c)]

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
            if number in seen:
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
    if streamed != expected:
        at = next((i for i, (a, b) in enumerate(zip(streamed, expected)) if a != b), min(len(streamed), len(expected)))
        failures.append("first difference at command %d: streamed %r, file %r" % (
            at, streamed[at] if at < len(streamed) else None, expected[at] if at < len(expected) else None))
    print("%d commands streamed (%d numbered lines, %d refused), %d in the file; %s" % (
        len(streamed), numbered, refused, len(expected), "; ".join(failures) or "identical, checksums ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
