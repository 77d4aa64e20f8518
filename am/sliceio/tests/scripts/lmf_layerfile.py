#!/usr/bin/env python3
"""Reads and writes lmf layer files from the format's tables alone.

check FILE: the header must be well-formed XML with the fixed elements; every record of every layer section
must lie inside its section; prints one line per layer (z, contour points, hatch vectors).
write FILE: writes a fixture with z unit 1000, an unknown record in every section, a part written name first
and a gap of two layers (z 1000, 2000, then 5000 with thickness 1000).
"""
import struct
import sys
import xml.etree.ElementTree as ET

PREFIX = b'<Header type="Lumetra Buildfile"'


def fail(message):
    print("lmf_layerfile: " + message)
    sys.exit(1)


def check(path):
    data = open(path, "rb").read()
    if not data.startswith(PREFIX):
        fail("no header prefix")
    end = data.find(b"</Header>")
    if end < 0:
        fail("no </Header>")
    end += len(b"</Header>")
    header = ET.fromstring(data[:end].decode("utf-8"))
    if header.get("type") != "Lumetra Buildfile" or header.get("version") != "1.0":
        fail("header type or version")
    for tag in ("Origin", "Layers", "Bounds", "Zunit", "Zmin", "Zmax", "LayerThickness", "Machine", "Material",
                "Part"):
        if header.find(tag) is None:
            fail("no <%s>" % tag)
    zunit = int(header.find("Zunit").text)
    layers = int(header.find("Layers").text)
    if data[end:end + 2] != b"\r\n":
        fail("header not ended by CR LF")
    at = end + 2
    found = 0
    while at < len(data):
        if at + 6 > len(data):
            fail("cut-off layer header at %d" % at)
        rid, length = struct.unpack_from("<HI", data, at)
        if rid != 1:
            fail("record %d where a layer belongs at %d" % (rid, at))
        stop = at + 6 + length
        if stop > len(data):
            fail("layer past the end at %d" % at)
        at += 6
        z = None
        points = vectors = 0
        while at < stop:
            rid, length = struct.unpack_from("<HI", data, at)
            body = at + 6
            if body + length > stop:
                fail("record %d past its layer at %d" % (rid, at))
            if rid == 12:
                z, = struct.unpack_from("<i", data, body)
            elif rid in (2, 4):
                inner = body
                while inner < body + length:
                    iid, ilength = struct.unpack_from("<HI", data, inner)
                    if inner + 6 + ilength > body + length:
                        fail("record %d past its section at %d" % (iid, inner))
                    if iid == 3:
                        if ilength % 8:
                            fail("point record not whole")
                        points += ilength // 8
                    elif iid == 5:
                        if ilength % 16:
                            fail("vector record not whole")
                        vectors += ilength // 16
                    elif iid in (6, 7, 8, 9, 10, 11) and ilength != 4:
                        fail("attribute %d of %d bytes" % (iid, ilength))
                    inner += 6 + ilength
            at = body + length
        if z is None:
            fail("layer without z")
        found += 1
        print("layer z %d points %d vectors %d" % (z, points, vectors))
    if found != layers:
        fail("header says %d layers, file holds %d" % (layers, found))
    print("zunit %d layers %d" % (zunit, found))


def record(rid, payload):
    return struct.pack("<HI", rid, len(payload)) + payload


def write(path):
    header = ("<Header type=\"Lumetra Buildfile\" version=\"1.0\">\r\n<Origin>py</Origin>\r\n<Layers>3</Layers>\r\n"
              "<Zunit>1000</Zunit>\r\n<LayerThickness>1000</LayerThickness>\r\n"
              "<Part name=\"py part\" id=\"7\"></Part>\r\n</Header>\r\n").encode()
    out = header
    for zfile in (100, 200, 500):
        square = b"".join(struct.pack("<ff", x, y) for x, y in ((0, 0), (2, 0), (2, 2), (0, 2)))
        hatch = struct.pack("<ffff", 0, 1, 2, 1)
        contour = record(2, record(6, struct.pack("<f", 150.0)) + record(99, b"xyz") + record(3, square))
        hatches = record(4, record(11, struct.pack("<i", 7)) + record(5, hatch))
        out += record(1, record(12, struct.pack("<i", zfile)) + record(98, b"") + contour + hatches)
    open(path, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "write"):
        fail("usage: lmf_layerfile.py check|write FILE")
    (check if sys.argv[1] == "check" else write)(sys.argv[2])
