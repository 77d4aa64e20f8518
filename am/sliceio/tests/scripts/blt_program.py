#!/usr/bin/env python3
"""An independent reader of BLT layer programs.

check PATH -- an encrypted program (the marker line first) must be the marker and whole 256-byte chunks;
              every chunk is deciphered with AES-128-ECB under the machines' key. The text is parsed into
              layers: the z of each "G01 Z" line, and per ";Jump" the moves of the chain that follows.
              Prints "encrypted E chunks N", then per layer "layer Z JUMPS MOVES LENGTH" (millimetres);
              exits 1 on a fault.
"""
import math
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

MARKER = b"E6488255-6419-4A71-B56F-CFECDB159117\n"
KEY = b"71HWQKNVr8%m(TD$"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def text_of(data):
    if not data.startswith(MARKER):
        return False, 0, data
    body = data[len(MARKER):]
    if len(body) % 256:
        fail("encrypted body of %d bytes is not whole chunks" % len(body))
    decryptor = Cipher(algorithms.AES(KEY), modes.ECB()).decryptor()
    text = decryptor.update(body) + decryptor.finalize()
    return True, len(body) // 256, text


def number(line, letter):
    at = line.index(letter, 4) + 1
    end = at
    while end < len(line) and (line[end].isdigit() or line[end] in ".-"):
        end += 1
    return float(line[at:end])


def main():
    encrypted, chunks, text = text_of(open(sys.argv[2], "rb").read())
    lines = text.decode("latin-1").split("\n")
    if encrypted and lines and lines[-1].strip(" ") != "":
        fail("the last chunk is not padded with blanks")
    layers = []
    layer = None
    i = 0
    while i < len(lines):
        line = lines[i].rstrip("\r")
        if line.startswith(";Layer"):
            layer = {"z": None, "jumps": 0, "moves": 0, "length": 0.0}
            layers.append(layer)
        elif layer is not None and line.startswith("G01 ") and "Z" in line and layer["z"] is None:
            layer["z"] = number(line, "Z")
        elif layer is not None and line == ";Jump":
            i += 1
            jump = lines[i]
            x, y = number(jump, "X"), number(jump, "Y")
            layer["jumps"] += 1
            i += 1
            # The empty line, the comment, code lines, then the moves.
            while i < len(lines) and not lines[i].startswith("G01 "):
                if lines[i].startswith(";Jump") or lines[i].startswith(";Layer"):
                    fail("a chain without moves")
                i += 1
            while i < len(lines) and lines[i].startswith("G01 ") and "X" in lines[i]:
                nx, ny = number(lines[i], "X"), number(lines[i], "Y")
                layer["moves"] += 1
                layer["length"] += math.hypot(nx - x, ny - y)
                x, y = nx, ny
                i += 1
            continue
        i += 1
    for layer in layers:
        if layer["z"] is None:
            fail("a layer without z")
    print("encrypted %d chunks %d" % (int(encrypted), chunks))
    for layer in layers:
        print("layer %.3f %d %d %.6f" % (layer["z"], layer["jumps"], layer["moves"], layer["length"]))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "check":
        fail(__doc__)
    main()
