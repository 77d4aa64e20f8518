#!/usr/bin/env python3
"""An independent reader of SLM layer files (sectioned LF-number files with UTF-16 texts).

check PATH [DATABASE MATERIAL STRATEGY...]
    walks every section: the header items in their order, the file history (UTF-16 texts, the time of
    writing as "%Y-%m-%d %H:%M:%S"), the models and their build styles (item sizes by their formula), the
    layer pieces (plain and blocked-path polygons, hatches), the seek table (each entry must land on a layer
    section) and the CRC-32 of section 21. Every UTF-16 text must decode strictly (surrogates paired).
    Given a material database file, the used material and the strategies the models use, the
    generating-parameter groups must equal those that xml.etree's walk of the database gives.
    Prints what it found, exits 1 on a fault.
"""
import struct
import sys
import time
import xml.etree.ElementTree as ET
import zlib

from mtt_layerfile import read_lf


def lf_len(value):
    n = 0
    while (value >> (8 * n)) >= 32:
        n += 1
    return 1 + n


def sections(data, start, end):
    at = start
    while at < end:
        ident, at = read_lf(data, at, end)
        head = at
        size, at = read_lf(data, at, end)
        if at + size > end:
            raise ValueError("section %d at %d: size %d past its parent" % (ident, at, size))
        yield ident, at, size, at - head == 8
        at += size


def number(data, at, size):
    value, end = read_lf(data, at, at + size)
    if end != at + size:
        raise ValueError("LF item at %d: %d bytes left over" % (at, at + size - end))
    return value


def utf16(data, at, size):
    raw = data[at:at + size]
    if size < 2 or size % 2 or raw[-2:] != b"\0\0":
        raise ValueError("UTF-16 text at %d: size %d without its zero unit" % (at, size))
    text = raw[:-2].decode("utf-16-le")  # strict: unpaired surrogates fail
    if "\0" in text:
        raise ValueError("UTF-16 text at %d holds a zero unit" % at)
    return text


def utf16_run(data, at, end):
    """One zero-terminated UTF-16 text from at; returns it and the position after its zero unit."""
    i = at
    while i + 1 < end and data[i:i + 2] != b"\0\0":
        i += 2
    if i + 1 >= end:
        raise ValueError("UTF-16 text at %d without its zero unit" % at)
    return data[at:i].decode("utf-16-le"), i + 2


def expect(cond, what):
    if not cond:
        raise ValueError(what)


def check_style(data, at, size):
    items = list(sections(data, at, at + size))
    ids = [s[0] for s in items]
    expect(ids == [14, 15, 16, 17, 25, 26, 34, 40], "build style items %s" % ids)
    values = {i: (a, s) for i, a, s, _ in items}
    for i in (15, 16, 17, 34):
        expect(values[i][1] == 4, "build style item %d of size %d" % (i, values[i][1]))
    ident = number(data, *values[14])
    pd = number(data, *values[25])
    et = number(data, *values[26])
    t = values[40][1]
    utf16(data, *values[40])
    expect(size == 33 + lf_len(ident) + lf_len(pd) + lf_len(et) + lf_len(t) + t,
           "build style %d: size %d against its formula" % (ident, size))
    return ident


def check_model(data, at, size):
    items = list(sections(data, at, at + size))
    ids = [s[0] for s in items]
    expect(ids[:5] == [6, 7, 22, 37, 39] and all(i == 13 for i in ids[5:]), "model items %s" % ids)
    ident = number(data, items[0][1], items[0][2])
    name = utf16(data, items[1][1], items[1][2])
    strategy = utf16(data, items[3][1], items[3][2])
    styles = [check_style(data, a, s) for i, a, s, _ in items[5:]]
    print("model %d name %s top %d strategy %s comment %s styles %s" % (
        ident, ascii(name), number(data, items[2][1], items[2][2]), ascii(strategy),
        ascii(utf16(data, items[4][1], items[4][2])), styles))
    return strategy


def params_tree(data, at, size, forced):
    """A group (ID 41) as (name, [members]); a value (ID 43) as (name, value)."""
    expect(forced, "generating-parameters item at %d without its 8-byte size" % at)
    items = list(sections(data, at, at + size))
    expect(items and items[0][0] == 42, "group at %d without its name first" % at)
    name = utf16(data, items[0][1], items[0][2])
    members = []
    for ident, a, s, f in items[1:]:
        if ident == 41:
            members.append(params_tree(data, a, s, f))
        elif ident == 43:
            expect(f, "value at %d without its 8-byte size" % a)
            n, i = utf16_run(data, a, a + s)
            v, i = utf16_run(data, i, a + s)
            third, i = utf16_run(data, i, a + s)
            expect(i == a + s and third == "", "value at %d: sizes or third text" % a)
            expect(s == 2 * (len(n.encode("utf-16-le")) // 2 + len(v.encode("utf-16-le")) // 2) + 6,
                   "value at %d: size %d" % (a, s))
            members.append((n, v))
        else:
            raise ValueError("item %d inside a group" % ident)
    return (name, members)


def expected_tree(database, material, strategies):
    """The groups as the writer derives them, from xml.etree's walk of the database."""
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.parse(database, parser).getroot()

    def node(name, el):
        if el.tag is ET.Comment:
            return ("<xmlcomment>", el.text or "")
        children = [c for c in el]
        if not children and not el.attrib:
            return (name, el.text or "")
        return (name, [node(c.tag if c.tag is not ET.Comment else "<xmlcomment>", c) for c in children])

    members = []
    for category in root.find("Categories"):
        if category.tag != "Category" or category.get("Name") != material:
            continue
        for strategy in category.find("Shortcuts"):
            if strategy.tag == "BuildStrategy" and strategy.get("Name") in strategies:
                members.append(node(strategy.get("Name"), strategy))
    return ("BuildStrategies", members)


def check(path, database=None, material=None, strategies=()):
    data = open(path, "rb").read()
    top = list(sections(data, 0, len(data)))
    ids = [s[0] for s in top]
    expect(ids[0] == 1 and ids[-2:] == [8, 21] and all(i == 10 for i in ids[1:-2]), "top level %s" % ids)
    expect(top[0][3] and top[-2][3], "header or seek table without its 8-byte size")
    crc = struct.unpack("<I", data[-4:])[0]
    expect(top[-1][2] == 4 and crc == zlib.crc32(data[:-4]), "CRC-32")

    header = list(sections(data, top[0][1], top[0][1] + top[0][2]))
    hids = [s[0] for s in header]
    expect(hids[:7] == [2, 3, 27, 4, 44, 38, 36], "header items %s" % hids[:7])
    rest = hids[7:]
    expect(all(i == 5 for i in rest[:-1]) and (not rest or rest[-1] in (5, 41)), "header items %s" % hids)
    text = data[header[0][1]:header[0][1] + header[0][2]]
    expect(text in (b"SLM-Layerfile\0", b"MTT-Layerfile\0"), "identification %r" % text)
    a, s = header[1][1], header[1][2]
    major, i = read_lf(data, a, a + s)
    minor, i = read_lf(data, i, a + s)
    expect((major, minor) == (1, 10) and i == a + s, "version %d.%d" % (major, minor))
    zunit = number(data, header[2][1], header[2][2])
    expect(header[3][2] == 8 and number(data, header[3][1], 8) == top[-2][1] - 9, "seek-table offset")

    h = header[4]
    expect(h[3], "file history without its 8-byte size")
    history = list(sections(data, h[1], h[1] + h[2]))
    expect([x[0] for x in history] == [45, 46, 47], "file history items")
    stamp = data[history[2][1]:history[2][1] + history[2][2]]
    expect(len(stamp) == 20 and stamp[-1] == 0, "time item of %d bytes" % len(stamp))
    time.strptime(stamp[:-1].decode("ascii"), "%Y-%m-%d %H:%M:%S")
    print("history %s %s at %s" % (ascii(utf16(data, history[0][1], history[0][2])),
                                   ascii(utf16(data, history[1][1], history[1][2])), stamp[:-1].decode()))
    print("material %s comment %s" % (ascii(utf16(data, header[6][1], header[6][2])),
                                      ascii(utf16(data, header[5][1], header[5][2]))))
    used = set()
    for ident, a, s, f in header[7:]:
        if ident == 5:
            expect(f, "model without its 8-byte size")
            used.add(check_model(data, a, s))
    groups = [x for x in header if x[0] == 41]
    if groups:
        tree = params_tree(data, groups[0][1], groups[0][2], groups[0][3])
        print("parameters %s" % ascii(tree))
        if database:
            want = expected_tree(database, material, set(strategies) & used)
            expect(tree == want, "parameters differ from the database walk: %s" % ascii(want))
            print("parameters match the database")
    elif database:
        raise ValueError("no generating parameters")

    layers = {a - 1 - lf_len(s): (a, s) for ident, a, s, _ in top if ident == 10}
    polygons = hatches = blocked = vectors = 0
    for a, s in layers.values():
        for ident, pa, ps, _ in sections(data, a, a + s):
            items = list(sections(data, pa, pa + ps))
            iids = [x[0] for x in items]
            if ident == 11 and iids[:2] == [33, 14]:
                expect(iids in ([33, 14, 19], [33, 14, 32, 19]), "blocked-path polygon items %s" % iids)
                if 32 in iids:
                    b = items[2]
                    pids = [x[0] for x in sections(data, b[1], b[1] + b[2])]
                    expect(pids == [15, 16, 17, 25, 26, 34], "build parameters %s" % pids)
                blocked += 1
            else:
                expect(iids == [18, 19 if ident == 11 else 20], "piece items %s" % iids)
            pts = items[-1][2]
            if ident == 11:
                expect(pts >= 16 and pts % 8 == 0, "point item of %d bytes" % pts)
                polygons += 1
                vectors += pts // 8 - 1
            else:
                expect(ident == 12 and pts % 16 == 0, "hatch item of %d bytes" % pts)
                hatches += 1
                vectors += pts // 16
    entries = list(sections(data, top[-2][1], top[-2][1] + top[-2][2]))
    for ident, a, s, _ in entries:
        e = {i: (x, y) for i, x, y, _ in sections(data, a, a + s)}
        expect(number(data, *e[23]) in layers, "seek entry not on a layer section")
    print("z unit %d, %d layer sections, %d entries, %d polygons (%d blocked), %d hatches, %d vectors, crc ok"
          % (zunit, len(layers), len(entries), polygons, blocked, hatches, vectors))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "check":
        try:
            if len(sys.argv) >= 5:
                check(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
            else:
                check(sys.argv[2])
        except (ValueError, KeyError, UnicodeDecodeError, AttributeError, TypeError) as error:
            print("fault: %s" % error)
            return 1
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
