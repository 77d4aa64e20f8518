#!/usr/bin/env python3
"""Checks the seek table of a CLF layer file: every position it lists holds a layer section (ID byte 02).

Reads the header (section 0) for the layer count (sub-section 2) and the seek-table position (sub-section 5),
parses the seek table (section 1) there and prints "<entries> entries, <layers> layers". Exits 1 when a
position does not hold the byte 02 or the counts differ.
"""
import struct
import sys


def number(data, at):
    first = data[at]
    n = first >> 5
    value = first & 0x1F
    for i in range(1, n + 1):
        value = (value << 8) | data[at + i]
    return value, at + 1 + n


def sections(data, start, end):
    at = start
    while at < end:
        ident, at = number(data, at)
        size, at = number(data, at)
        yield ident, at, size
        at += size


def main():
    data = open(sys.argv[1], "rb").read()
    ident, at = number(data, 0)
    size, at = number(data, at)
    assert ident == 0, "no header"
    layers = None
    table = None
    for sub, content, length in sections(data, at, at + size):
        if sub == 2:
            layers = number(data, content)[0]
        elif sub == 5:
            table = number(data, content)[0]
    ident, at = number(data, table)
    size, at = number(data, at)
    assert ident == 1, "no seek table at %d" % table
    positions = []
    zs = []
    for entry, content, length in sections(data, at, at + size):
        for sub, c, l in sections(data, content, content + length):
            if sub == 0:
                zs.append(struct.unpack_from("<f", data, c)[0])
            elif sub == 1:
                positions.append(number(data, c)[0])
    bad = [p for p in positions if data[p] != 2]
    print("%d entries, %d layers, z %s ... %s" % (len(positions), layers, zs[:1], zs[-1:]))
    if bad or len(positions) != layers or sorted(zs) != zs:
        print("bad positions: %s" % bad[:10])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
