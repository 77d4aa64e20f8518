#!/usr/bin/env python3
"""Walks the binary vector files of a build job from the tag tables, independently of the library.

Usage: jobwalk.py <plain XML description> [--expect-header NAME]
Checks every binary file's header byte for byte, the tag tree (every child inside its parent), that each
data block's FileID names a listed file and its Pos lands on a tag 212, and that the block summaries
equal the lengths of the decoded vectors. Prints one JSON summary on success; exits 1 with a message
on the first violation.
"""
import json
import math
import os
import struct
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print(message)
    sys.exit(1)


def tags(data, start, end):
    """The (id, content start, content end) of the tags between start and end."""
    out = []
    pos = start
    while pos < end:
        if end - pos < 8:
            fail("tag header beyond its parent at %d" % pos)
        tid, size = struct.unpack_from("<II", data, pos)
        if pos + 8 + size > end:
            fail("tag %d at %d is longer than its parent" % (tid, pos))
        out.append((tid, pos + 8, pos + 8 + size))
        pos += 8 + size
    return out


def check_header(data, name, header_text):
    top = tags(data, 0, len(data))
    if not top or top[0][0] != 1:
        fail("%s: first tag is not the header" % name)
    text = header_text.encode()
    expect = struct.pack("<II", 10, len(text)) + text + struct.pack("<IIQQ", 11, 16, 1, 0)
    hid, hs, he = top[0]
    content = data[hs:he]
    if not content.startswith(expect):
        fail("%s: header content differs" % name)
    rest = tags(data, hs + len(expect), he)
    if any(t[0] != 12 for t in rest) or len(rest) > 1:
        fail("%s: unexpected tags in the header" % name)
    if len(top) != 2 or top[1][0] != 2:
        fail("%s: tag 2 does not follow the header" % name)
    layers = []
    for lid, ls, le in tags(data, top[1][1], top[1][2]):
        if lid != 21:
            fail("%s: tag %d inside the layers" % (name, lid))
        children = tags(data, ls, le)
        if not children or children[0][0] != 210 or children[0][2] - children[0][1] != 4:
            fail("%s: layer without its z first" % name)
        z = struct.unpack_from("<f", data, children[0][1])[0]
        blocks = [c[1] - 8 for c in children[1:] if c[0] == 212]
        if len(blocks) != len(children) - 1:
            fail("%s: a layer holds a tag other than 212" % name)
        layers.append((z, blocks))
    return layers


def decode_block(data, pos, kind):
    tid, size = struct.unpack_from("<II", data, pos)
    if tid != 212:
        fail("Pos %d is no tag 212" % pos)
    children = {c[0]: c for c in tags(data, pos + 8, pos + 8 + size)}
    btype = data[children[2120][1]]
    part = struct.unpack_from("<i", data, children[2121][1])[0]
    if 2124 not in children:
        return btype, part, [], 0
    _, gs, ge = children[2124]
    vectors = []
    points = 0
    if kind == "Chains":
        at = gs
        while True:
            (n,) = struct.unpack_from("<I", data, at)
            at += 4
            if n == 0:
                break
            pts = [struct.unpack_from("<ff", data, at + 8 * k) for k in range(n)]
            at += 8 * n
            vectors += [(pts[k], pts[k + 1]) for k in range(n - 1)]
        if at != ge:
            fail("chains do not fill their tag")
    elif kind == "Vectors":
        if (ge - gs) % 16:
            fail("vector tag not a multiple of 16")
        for k in range((ge - gs) // 16):
            x1, y1, x2, y2 = struct.unpack_from("<ffff", data, gs + 16 * k)
            vectors.append(((x1, y1), (x2, y2)))
    else:
        if (ge - gs) % 8:
            fail("point tag not a multiple of 8")
        points = (ge - gs) // 8
    return btype, part, vectors, points


def main():
    description = sys.argv[1]
    header_text = "TrevalisBinaryFile"
    if "--expect-header" in sys.argv:
        header_text = sys.argv[sys.argv.index("--expect-header") + 1]
    folder = os.path.dirname(description)
    root = ET.parse(description).getroot()
    files = {}
    for bf in root.find("BinaryFiles"):
        fid = int(bf.find("ID").text)
        name = bf.find("Name").text
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        size = bf.find("CRC/Filesize")
        if size is None or int(size.text) != len(data):
            fail("%s: Filesize differs from the file" % name)
        layers = check_header(data, name, header_text)
        files[fid] = (data, layers)
    types = {"Polygon": 0, "Vectors": 1, "Points": 2, "Chains": 3}
    total_vectors = 0
    blocks = 0
    for li, layer in enumerate(root.find("Layers").findall("Layer")):
        mark_sum = 0.0
        for block in layer.findall("DataBlock"):
            kind = block.find("Bin").get("type")
            fid = int(block.find("Bin/FileID").text)
            pos = int(block.find("Bin/Pos").text)
            if fid not in files:
                fail("FileID %d names no listed file" % fid)
            data, flayers = files[fid]
            if pos not in flayers[li][1]:
                fail("Pos %d is not a block of layer %d in file %d" % (pos, li, fid))
            btype, part, vectors, points = decode_block(data, pos, kind)
            if btype != types.get(kind, 4):
                fail("binary type %d for %s" % (btype, kind))
            mark = sum(math.hypot(a[0] - b[0], a[1] - b[1]) for a, b in vectors)
            jumps = [math.hypot(vectors[k][0][0] - vectors[k - 1][1][0], vectors[k][0][1] - vectors[k - 1][1][1])
                     for k in range(1, len(vectors)) if vectors[k][0] != vectors[k - 1][1]]
            summary = block.find("Summary")
            if abs(float(summary.find("MarkDistance").text) - mark) > 0.002 + 1e-6 * mark:
                fail("MarkDistance %s, vectors give %f" % (summary.find("MarkDistance").text, mark))
            if abs(float(summary.find("JumpDistance").text) - sum(jumps)) > 0.002 + 1e-6 * sum(jumps):
                fail("JumpDistance %s, vectors give %f" % (summary.find("JumpDistance").text, sum(jumps)))
            if int(summary.find("NumMarkSegments").text) != len(vectors):
                fail("NumMarkSegments differs")
            if int(summary.find("NumJumpSegments").text) != len(jumps):
                fail("NumJumpSegments differs")
            mark_sum += mark
            total_vectors += len(vectors)
            blocks += 1
        total = float(layer.find("Summary/TotalMarkDistance").text)
        if abs(total - mark_sum) > 0.002 * max(1, len(layer.findall("DataBlock"))) + 1e-6 * mark_sum:
            fail("TotalMarkDistance %f, vectors give %f" % (total, mark_sum))
    print(json.dumps({"files": len(files), "blocks": blocks, "vectors": total_vectors}))


if __name__ == "__main__":
    main()
