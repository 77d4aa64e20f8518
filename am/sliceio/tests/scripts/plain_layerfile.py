#!/usr/bin/env python3
"""Writes a plain sectioned layer file with its CRC section, and compares a restored copy with it.

  plain_layerfile.py write PLAIN RANGES [--offgrid]
      writes the fixture to PLAIN and the byte ranges of its coordinate sections to RANGES (JSON)
  plain_layerfile.py diff PLAIN RESTORED RANGES POLYGON_TOLERANCE HATCH_TOLERANCE
      every byte outside coordinate sections must be equal; every coordinate within one tolerance step
      (exactly equal when it lay on the grid); when all bytes are equal the CRC section must match

Numbers are LF numbers: bits 7-5 of the first byte count the following bytes, bits 4-0 are the top value
bits. The header (1), the model info (5) and the seek table (8) carry their sizes in the 8-byte form.
"""
import json
import struct
import sys
import zlib

TOL = 0.005


def lf(v, forced=False):
    n = 7 if forced else 0
    if not forced:
        while (v >> (8 * n)) >= 32:
            n += 1
    out = bytes([(n << 5) | (v >> (8 * n))])
    return out + bytes((v >> (8 * i)) & 0xFF for i in range(n - 1, -1, -1))


class Node:
    """A section: bytes content or child nodes; coordinate kinds are remembered for the diff."""

    def __init__(self, ident, content, forced=False, kind=None):
        self.ident, self.content, self.forced, self.kind = ident, content, forced, kind

    def serialize(self, offset, ranges):
        if isinstance(self.content, bytes):
            body = self.content
            head = lf(self.ident) + lf(len(body), self.forced)
            if self.kind:
                ranges.append([offset + len(head), len(body), self.kind])
            return head + body
        # Children first, to learn the size; their offsets follow the header, whose length depends on it.
        trial = []
        body = b"".join(c.serialize(0, trial) for c in self.content)
        head = lf(self.ident) + lf(len(body), self.forced)
        pos = offset + len(head)
        parts = []
        for c in self.content:
            part = c.serialize(pos, ranges)
            parts.append(part)
            pos += len(part)
        return head + b"".join(parts)


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def coord(q, offgrid, k):
    if not offgrid:
        return q * TOL
    return q * TOL + ((k * 37) % 97) / 97.0 * TOL * 0.98 - TOL * 0.49


def polygon(n, cx, cy, offgrid, salt):
    pts = []
    for k in range(n):
        # A square ring walked in small steps.
        side = k % 4
        step = (k // 4) * 3
        q = [(cx + step, cy), (cx + 400, cy + step), (cx + 400 - step, cy + 400), (cx, cy + 400 - step)][side]
        pts += [coord(q[0], offgrid, k + salt), coord(q[1], offgrid, k + salt + 1)]
    return floats(pts)


def hatches(n, x0, y0, offgrid, salt):
    vals = []
    for k in range(n):
        y = y0 + 20 * k
        xa, xb = (x0, x0 + 3000) if k % 2 == 0 else (x0 + 3000, x0)
        vals += [coord(xa, offgrid, k + salt), coord(y, offgrid, k + salt + 2),
                 coord(xb, offgrid, k + salt + 3), coord(y, offgrid, k + salt + 5)]
    return floats(vals)


def params(i):
    return Node(32, [Node(15, floats([800.0 + i])), Node(16, floats([150.5])), Node(17, floats([-0.25])),
                     Node(25, struct.pack("<I", 70 + i)), Node(26, struct.pack("<I", 40)), Node(34, bytes([i % 2]))])


def build(offgrid):
    header = Node(1, [
        Node(2, b"MTT Layerfile\0"),
        Node(3, struct.pack("<I", 3)), Node(4, struct.pack("<I", 1)), Node(27, b"\x00\x01\x02\x03\x04\x05"),
        Node(5, [
            Node(7, b"Bracket left\0"), Node(6, struct.pack("<q", 4)), Node(22, b"\x10\x20"),
            Node(13, [Node(14, struct.pack("<I", 1)), Node(15, floats([1200.0])), Node(16, floats([195.0])),
                      Node(17, floats([0.0])), Node(25, struct.pack("<I", 60)), Node(26, struct.pack("<I", 30)),
                      Node(34, b"\x01")]),
            Node(30, [Node(31, polygon(12, 100, 100, offgrid, 5), kind="polygon")]),
        ], forced=True),
    ], forced=True)
    layers = []
    for i in range(3):
        layers.append(Node(10, [
            Node(11, [Node(18, struct.pack("<I", i)), params(i), Node(33, b"\x07"),
                      Node(19, polygon(40 + i, 1000 * i, 50, offgrid, i), kind="polygon")]),
            Node(12, [Node(20, hatches(25 + i, -2000, -500, offgrid, i), kind="hatch"), params(i + 1)]),
            Node(28, [Node(29, polygon(5, -300, 700, offgrid, 3 * i), kind="polygon")]),
            Node(40, b"unknown child"),
        ]))
    return header, layers


def write(path, ranges_path, offgrid):
    header, layers = build(offgrid)
    ranges = []
    out = header.serialize(0, ranges)
    positions = []
    for layer in layers:
        positions.append(len(out))
        out += layer.serialize(len(out), ranges)
    entries = [Node(9, [Node(23, floats([0.05 * (i + 1)])), Node(24, struct.pack("<q", p))])
               for i, p in enumerate(positions)]
    out += Node(8, entries, forced=True).serialize(len(out), ranges)
    out += lf(21) + lf(4)
    out += struct.pack("<I", zlib.crc32(out) & 0xFFFFFFFF)
    open(path, "wb").write(out)
    json.dump(ranges, open(ranges_path, "w"))


def diff(plain_path, restored_path, ranges_path, poly_tol, hatch_tol):
    a = open(plain_path, "rb").read()
    b = open(restored_path, "rb").read()
    ranges = json.load(open(ranges_path))
    if len(a) != len(b):
        print("length differs: %d vs %d" % (len(a), len(b)))
        return 1
    inside = bytearray(len(a))
    worst = 0.0
    exact = 0
    coords = 0
    for start, length, kind in ranges:
        tol = poly_tol if kind == "polygon" else hatch_tol
        for k in range(start, start + length):
            inside[k] = 1
        n = length // 4
        va = struct.unpack_from("<%df" % n, a, start)
        vb = struct.unpack_from("<%df" % n, b, start)
        for x, y in zip(va, vb):
            coords += 1
            step = abs(x - y) / tol
            worst = max(worst, step)
            if x == y:
                exact += 1
            if step > 1.0 + 1e-4:
                print("coordinate %r restored as %r (%.4f steps)" % (x, y, step))
                return 1
    kept = 0
    for k in range(len(a)):
        if not inside[k]:
            if a[k] != b[k]:
                print("byte %d differs: %02x vs %02x" % (k, a[k], b[k]))
                return 1
            kept += 1
    crc_ok = struct.unpack_from("<I", b, len(b) - 4)[0] == (zlib.crc32(b[:-4]) & 0xFFFFFFFF)
    print("kept %d bytes, %d coordinates (%d exact), worst %.4f steps, crc %s"
          % (kept, coords, exact, worst, "matches" if crc_ok else "differs"))
    if a == b and not crc_ok:
        return 1
    return 0


def main():
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], "--offgrid" in sys.argv)
        return 0
    return diff(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), float(sys.argv[6]))


if __name__ == "__main__":
    sys.exit(main())
