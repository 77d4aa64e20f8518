#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: make-seeds.py <folder> makes <folder>/stl, /xml and /zip.

Seeds are small on purpose: the fuzzer reaches the deep paths by changing them, not by reading big files.
"""
import io
import os
import struct
import sys
import zipfile

root = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, '..', 'testdata', 'stl')


def put(kind, name, data):
    folder = os.path.join(root, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# STL: the small fixtures, plus a binary file with a colour header and a two-solid ASCII file.
for name in sorted(os.listdir(fixtures)):
    path = os.path.join(fixtures, name)
    if name.endswith('.stl') and os.path.getsize(path) <= 16384:
        put('stl', name, open(path, 'rb').read())
facet = (b'facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\n'
         b'endfacet\n')
put('stl', 'two_solids.stl', b'solid a\n' + facet * 2 + b'endsolid a\nsolid b\n' + facet + b'endsolid b\n')
put('stl', 'no_normal.stl', b'solid n\nfacet outer loop vertex 1e3 -2.5 +3 vertex nan 0 0 vertex 0 1 0 '
    b'endloop endfacet endsolid n')
header = b'COLOR=' + bytes([255, 0, 0, 255]) + b',MATERIAL=' + bytes(16)
header = header.ljust(80, b' ')
records = b''
for i in range(2):
    records += struct.pack('<12fH', 0, 0, 1, i, 0, 0, i + 1, 0, 0, i, 1, 0, 0x7C1F)
put('stl', 'colour_binary.stl', header + struct.pack('<I', 2) + records)

# XML: plain element trees with numbers, flags, text, attributes and entities.
put('xml', 'plain.xml', b'<?xml version="1.0" encoding="UTF-8"?>\n<Project version="3">\n'
    b' <Name lang="en">Part &amp; holder</Name>\n <Scale>1.5</Scale>\n <Count>12</Count>\n'
    b' <Visible>true</Visible>\n <List><Item id="1">-0.25</Item><Item id="2">1e300</Item></List>\n'
    b'</Project>\n')
put('xml', 'nested.xml', b'<a><b><c x="1" y="2.5">text<d/></c></b><e>&#x41;&lt;</e></a>')
put('xml', 'cdata.xml', b'<?xml version="1.0"?><r><![CDATA[1 2 3]]><n>nan</n><i>-2147483649</i></r>')


# Zip: both compression methods, folders, a comment, and the alternative "QX" record signatures.
def archive(entries, comment=b''):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w') as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
        z.comment = comment
    return buffer.getvalue()


small = [('a.txt', b'hello ' * 20, zipfile.ZIP_DEFLATED), ('dir/', b'', zipfile.ZIP_STORED),
         ('dir/b.bin', bytes(range(256)), zipfile.ZIP_STORED)]
put('zip', 'small.zip', archive(small))
put('zip', 'comment.zip', archive([('x', b'x', zipfile.ZIP_DEFLATED)], b'a comment'))
put('zip', 'empty.zip', archive([]))
alternative = bytearray(archive(small))
for signature in (b'PK\x03\x04', b'PK\x01\x02', b'PK\x05\x06'):
    at = alternative.find(signature)
    while at >= 0:
        alternative[at:at + 2] = b'QX'
        at = alternative.find(signature, at + 4)
put('zip', 'alternative.zip', bytes(alternative))
