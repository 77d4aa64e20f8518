#!/usr/bin/env python3
"""Outside check of a saved internal SLA parameter file.

Checks that the root's first child is FileVersion 2.0, that there is no GenericParameters element,
that every build strategy lists its areas in name order and that the default category holds the four
family collections. Then prints one line per value for the caller to compare with its own:
  E <bytes of the EndHeight as a little-endian float32, hex>
  A <bytes of an area value as a little-endian double, hex>
  C <Coordinate or Overlap times 10000, truncated toward zero>
and finally "OK".
"""
import struct
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def fail(text):
    print("FAIL " + text)
    sys.exit(1)


root = ET.parse(sys.argv[1]).getroot()
children = list(root)
if not children or local(children[0].tag) != "FileVersion":
    fail("FileVersion is not first")
version = {local(c.tag): c.text for c in children[0]}
if version.get("Major") != "2" or version.get("Minor") != "0":
    fail("version %r" % version)
if any(local(e.tag) == "GenericParameters" for e in root.iter()):
    fail("GenericParameters present")
categories = [c for c in children if local(c.tag) == "Categories"]
if len(categories) != 1:
    fail("no single Categories")
default = [c for c in categories[0] if local(c.tag) == "Default"]
if len(default) != 1:
    fail("no default category")
names = [local(c.tag) for c in default[0]]
for wanted in ("BuildStrategies", "Recoating", "Pylora", "StlPlus"):
    if wanted not in names:
        fail("default category lacks " + wanted)

lines = []
for strategies in root.iter():
    if local(strategies.tag) != "BuildStrategies":
        continue
    for strategy in strategies:
        for scanning in strategy:
            if local(scanning.tag) != "Scanning":
                continue
            areas = [local(a.tag) for a in scanning]
            if areas != sorted(areas):
                fail("areas out of order: %r" % areas)
            for area in scanning:
                for value in area:
                    lines.append("A " + struct.pack('<d', float(value.text)).hex())
for element in root.iter():
    name = local(element.tag)
    if name == "EndHeight":
        lines.append("E " + struct.pack('<f', float(element.text)).hex())
    elif name in ("SplitX", "SplitY"):
        for value in element:
            if local(value.tag) in ("Coordinate", "Overlap"):
                lines.append("C %d" % int(float(value.text) * 10000))
print("\n".join(lines))
print("OK")
