#!/usr/bin/env python3
"""Prints what a 3MF package holds, read with zipfile and xml.etree only: python3 check_package.py P.3mf

One line per entry in archive order ("entry NAME"), then the content types ("default EXT TYPE",
"override PART TYPE"), every relationship ("rel PART ID TARGET TYPE") and, per model part, each
object ("object PART ID TYPE VERTICES TRIANGLES"), each item ("item PART OBJECTID PATH UUID") and,
for items with a transform, the transformed corners of the placed mesh ("corner X Y Z", millimetres,
four decimals). Exits 1 when an XML part is not well-formed."""
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

CORE = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
PROD = "{http://schemas.microsoft.com/3dmanufacturing/production/2015/06}"


def main(path):
    z = zipfile.ZipFile(path)
    names = z.namelist()
    for n in names:
        print("entry", n)
    types = ET.fromstring(z.read("[Content_Types].xml"))
    for e in types:
        tag = e.tag.split("}")[1]
        if tag == "Default":
            print("default", e.get("Extension"), e.get("ContentType"))
        else:
            print("override", e.get("PartName"), e.get("ContentType"))
    for n in names:
        if n.endswith(".rels"):
            for r in ET.fromstring(z.read(n)):
                print("rel", n, r.get("Id"), r.get("Target"), r.get("Type"))
    for n in names:
        if not n.endswith(".model"):
            continue
        root = ET.fromstring(z.read(n))
        binary = root.get("binary")
        data = z.read(binary) if binary else b""
        meshes = {}
        for obj in root.iter(CORE + "object"):
            verts = []
            tris = []
            m = obj.find(CORE + "mesh")
            if m is not None:
                vs = m.find(CORE + "vertices")
                ts = m.find(CORE + "triangles")
                if vs.get("binpos") is not None:
                    at = int(vs.get("binpos"))
                    for i in range(int(vs.get("bincount"))):
                        verts.append(struct.unpack_from("<3f", data, at + 12 * i))
                    at = int(ts.get("binpos"))
                    for i in range(int(ts.get("bincount"))):
                        tris.append(struct.unpack_from("<3q", data, at + 24 * i))
                else:
                    verts = [tuple(float(v.get(a)) for a in "xyz") for v in vs]
                    tris = [tuple(int(t.get(a)) for a in ("v1", "v2", "v3")) for t in ts]
            meshes[obj.get("id")] = verts
            print("object", n, obj.get("id"), obj.get("type"), len(verts), len(tris))
        for item in root.iter(CORE + "item"):
            print("item", n, item.get("objectid"), item.get(PROD + "path") or item.get("path"),
                  item.get(PROD + "UUID") or item.get("UUID"))
            t = item.get("transform")
            if t:
                m = [float(x) for x in t.split()]
                for (x, y, z_) in meshes.get(item.get("objectid"), []):
                    p = [m[0] * x + m[3] * y + m[6] * z_ + m[9], m[1] * x + m[4] * y + m[7] * z_ + m[10],
                         m[2] * x + m[5] * y + m[8] * z_ + m[11]]
                    print("corner %.4f %.4f %.4f" % tuple(p))


if __name__ == "__main__":
    main(sys.argv[1])
