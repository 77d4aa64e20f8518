#!/usr/bin/env python3
"""An independent reader of wza layer files.

check PATH -- the last 32 bytes must be the upper-case hexadecimal MD5 of all bytes before them; the
              header (magic, version 1000, header length, texts, parts, data length) and every layer
              record with its part groups and entries must decode exactly to the end of the data.
              Prints "header THICKNESS LAYERS PARTS", then per record "record GROUPS VECTORS LENGTH"
              (millimetres); exits 1 on a fault.
"""
import hashlib
import math
import struct
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def text(data, at):
    end = data.index(b"\0", at)
    return data[at:end], end + 1


def entries(data, at, end, before_groups):
    vectors, length = 0, 0.0
    while at < end:
        code = data[at:at + 1]
        if code == b"W" and before_groups:
            return at, vectors, length
        at += 1
        if code in (b"S", b"P", b"F", b"G"):
            at += 4
        elif code in (b"M", b"H"):
            (count,) = struct.unpack_from("<I", data, at)
            at += 4
            points = struct.unpack_from("<%df" % (2 * count), data, at)
            at += 8 * count
            pairs = list(zip(points[0::2], points[1::2]))
            if code == b"M":
                segments = list(zip(pairs, pairs[1:]))
            else:
                segments = list(zip(pairs[0::2], pairs[1::2]))
            for (x1, y1), (x2, y2) in segments:
                if not all(math.isfinite(v) for v in (x1, y1, x2, y2)):
                    fail("a point that is not finite")
                length += math.hypot(x2 - x1, y2 - y1)
            vectors += len(segments)
        else:
            fail("unknown entry code %r at %d" % (code, at - 1))
    if at != end:
        fail("an entry runs past its group")
    return at, vectors, length


def main():
    data = open(sys.argv[2], "rb").read()
    body, digest = data[:-32], data[-32:]
    if hashlib.md5(body).hexdigest().upper().encode() != digest:
        fail("the digest is not the MD5 of the bytes before it")
    if body[:8] != b"SiAMODeL":
        fail("no magic")
    version, header_length = struct.unpack_from("<II", body, 8)
    if version != 1000:
        fail("version %d" % version)
    at = 16
    first, at = text(body, at)
    _date, thickness, layer_count, part_count = struct.unpack_from("<dfII", body, at)
    at += 20
    for _ in range(part_count):
        at += 4
        _name, at = text(body, at)
    _second, at = text(body, at)
    (data_length,) = struct.unpack_from("<I", body, at)
    at += 4
    if at != 16 + header_length:
        fail("header length %d, header ends at %d" % (header_length, at))
    if at + data_length != len(body):
        fail("data length %d, data of %d bytes" % (data_length, len(body) - at))
    print("header %.6f %d %d" % (thickness, layer_count, part_count))
    records = 0
    while at < len(body):
        if body[at:at + 3] != b"SLC":
            fail("no SLC at %d" % at)
        (content,) = struct.unpack_from("<I", body, at + 3)
        at += 7
        end = at + content
        groups, vectors, length = 0, 0, 0.0
        at, v, l = entries(body, at, end, True)
        vectors, length = vectors + v, length + l
        while at < end:
            if body[at:at + 3] != b"WRZ":
                fail("no WRZ at %d" % at)
            _part, group = struct.unpack_from("<iI", body, at + 3)
            at += 11
            at, v, l = entries(body, at, at + group, False)
            groups += 1
            vectors, length = vectors + v, length + l
        if at != end:
            fail("a record runs past its length")
        records += 1
        print("record %d %d %.6f" % (groups, vectors, length))
    if records != layer_count:
        fail("%d records, %d counted" % (records, layer_count))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "check":
        fail(__doc__)
    main()
