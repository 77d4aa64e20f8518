#!/usr/bin/env python3
"""An independent reader and writer of MTT layer files (sectioned LF-number files).

check PATH  -- walks every section: header items, layer pieces, the seek table (each entry must land on a
               layer section) and the CRC-32 of section 21; prints what it found, exits 1 on a fault.
write PATH  -- writes a small file the way another producer might: z unit 1000 (micrometres), unknown
               items, seek-table entries with their items as 24 then 23, a one-point polygon.
"""
import struct
import sys
import zlib


def lf(value, fixed=False):
    if value < 0 or value >= 1 << 61:
        raise ValueError(value)
    n = 7 if fixed else 0
    if not fixed:
        while (value >> (8 * n)) >= 32:
            n += 1
    out = bytes([(n << 5) | (value >> (8 * n))])
    return out + bytes((value >> (8 * (n - 1 - i))) & 0xFF for i in range(n))


def section(ident, content, fixed=False):
    return lf(ident) + lf(len(content), fixed) + content


def read_lf(data, at, end):
    if at >= end:
        raise ValueError("LF number past its section at %d" % at)
    first = data[at]
    n = first >> 5
    if at + 1 + n > end:
        raise ValueError("LF number cut at %d" % at)
    value = first & 0x1F
    for b in data[at + 1:at + 1 + n]:
        value = (value << 8) | b
    return value, at + 1 + n


def sections(data, start, end):
    at = start
    while at < end:
        ident, at = read_lf(data, at, end)
        size, at = read_lf(data, at, end)
        if at + size > end:
            raise ValueError("section %d at %d: size %d past its parent" % (ident, at, size))
        yield ident, at, size
        at += size


def number(data, at, size):
    return read_lf(data, at, at + size)[0]


def check(path):
    data = open(path, "rb").read()
    top = list(sections(data, 0, len(data)))
    ids = [s[0] for s in top]
    if ids[0] != 1 or ids[-1] != 21 or ids[-2] != 8 or any(i != 10 for i in ids[1:-2]):
        raise ValueError("top-level order %s" % ids)
    crc_at = top[-1][1]
    if top[-1][2] != 4:
        raise ValueError("checksum size %d" % top[-1][2])
    stored = struct.unpack_from("<I", data, crc_at)[0]
    if stored != zlib.crc32(data[:crc_at]) & 0xFFFFFFFF:
        raise ValueError("CRC-32 %08x, zlib says %08x" % (stored, zlib.crc32(data[:crc_at])))
    header = {i: (a, s) for i, a, s in sections(data, top[0][1], top[0][1] + top[0][2])}
    text = data[header[2][0]:header[2][0] + header[2][1]]
    if text != b"MTT-Layerfile\0":
        raise ValueError("identification %r" % text)
    seek = number(data, *header[4])
    unit = number(data, *header[27])
    models = [s for s in sections(data, top[0][1], top[0][1] + top[0][2]) if s[0] == 5]
    table = top[-2]
    head = table[1] - 9 if data[table[1] - 8] & 0xE0 == 0xE0 else None
    if head is None or seek != head:
        raise ValueError("seek-table offset %d, table head at %s" % (seek, head))
    layer_heads = {}
    for _, a, s in top[1:-2]:
        head_at = a - len(lf(s)) - 1
        layer_heads[head_at] = (a, s)
    polygons = hatches = vectors = 0
    zs = []
    for ident, a, s in sections(data, table[1], table[1] + table[2]):
        if ident != 9:
            continue
        entry = {i: (ea, es) for i, ea, es in sections(data, a, a + s)}
        offset = number(data, *entry[23])
        zs.append(number(data, *entry[24]))
        if offset not in layer_heads:
            raise ValueError("seek entry %d does not land on a layer section" % offset)
        la, ls = layer_heads[offset]
        for kind, pa, ps in sections(data, la, la + ls):
            if kind not in (11, 12):
                continue
            items = {i: (ia, isz) for i, ia, isz in sections(data, pa, pa + ps)}
            m, after = read_lf(data, items[18][0], items[18][0] + items[18][1])
            read_lf(data, after, items[18][0] + items[18][1])
            if kind == 11:
                size = items[19][1]
                if size % 8:
                    raise ValueError("polygon points of %d bytes" % size)
                polygons += 1
                vectors += max(0, size // 8 - 1)
            elif kind == 12:
                size = items[20][1]
                if size % 16:
                    raise ValueError("hatch of %d bytes" % size)
                hatches += 1
                vectors += size // 16
            floats = struct.unpack_from("<%df" % (size // 4), data, items[19 if kind == 11 else 20][0])
            if any(f != f for f in floats):
                raise ValueError("NaN coordinate")
    if sorted(zs) != zs or len(zs) != len(layer_heads):
        raise ValueError("seek table z %s for %d layers" % (zs, len(layer_heads)))
    print("mtt check: %d models, z unit %d, %d layers, %d polygons, %d hatches, %d vectors, crc %08x ok"
          % (len(models), unit, len(zs), polygons, hatches, vectors, stored))


def write(path):
    def piece(polygon, model, style, floats):
        body = section(18, lf(model) + lf(style)) + section(19 if polygon else 20, struct.pack("<%df" % len(floats), *floats))
        return section(11 if polygon else 12, body)

    square = piece(True, 1, 3, [0, 0, 2, 0, 2, 2, 0, 2, 0, 0])
    layers = [(square + section(40, b"unknown") + piece(False, 1, 8, [0, 1, 2, 1]), 50),
              (piece(True, 1, 3, [1, 1]), 100),
              (b"", 150)]
    model = section(6, lf(1)) + section(7, b"python\0") + section(22, lf(3)) + section(
        13, section(14, lf(3)) + section(15, struct.pack("<f", 900.0)) + section(99, b"x"))

    def header(seek):
        return (section(2, b"MTT-Layerfile\0") + section(3, lf(1) + lf(0)) + section(27, lf(1000)) +
                section(4, lf(seek, True)) + section(0x25, b"an SLM item") + section(5, model, True))

    head_len = len(section(1, header(0), True))
    body = b""
    entries = b""
    for content, z in layers:
        offset = head_len + len(body)
        entries += section(9, section(24, lf(z)) + section(30, b"?") + section(23, lf(offset)))
        body += section(10, content)
    data = section(1, header(head_len + len(body)), True) + body + section(8, entries, True) + lf(21) + lf(4)
    data += struct.pack("<I", zlib.crc32(data) & 0xFFFFFFFF)
    open(path, "wb").write(data)


if __name__ == "__main__":
    try:
        {"check": check, "write": write}[sys.argv[1]](sys.argv[2])
    except (ValueError, KeyError, struct.error) as e:
        print("mtt %s: %s" % (sys.argv[1], e))
        sys.exit(1)
