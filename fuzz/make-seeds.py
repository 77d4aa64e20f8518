#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: make-seeds.py <folder> [<seed writer>] makes <folder>/stl,
/native, /xml, /zip, /threemf and /qrx, and with the seed writer (build-asan/bin/TrevFuzz.SeedWriter) also
/layerfile, /parameterfile, /paramfamilies, /machinefile and /projectfile from files the project's own writers made.

Seeds are small on purpose: the fuzzer reaches the deep paths by changing them, not by reading big files.
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import warnings
import zipfile

root = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, '..', 'testdata', 'stl')
projects = os.path.join(here, '..', 'testdata', 'qrx')


def put(kind, name, data):
    folder = os.path.join(root, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# STL: the small fixtures, plus a binary file with a colour header and a two-solid ASCII file.
def stl_seeds():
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


# Native mesh files: a tetrahedron in standard and compact storage, with a curve, a graph, a mask and a
# texture frame, written by the tag tables of the format.
def native(state, with_extras):
    u8 = lambda v: struct.pack('<B', v)
    u16 = lambda v: struct.pack('<H', v)
    u32 = lambda v: struct.pack('<I', v)
    u64 = lambda v: struct.pack('<Q', v)
    i64 = lambda v: struct.pack('<q', v)
    long_str = lambda t: u64(len(t)) + t
    short_str = lambda t: u16(len(t)) + t
    points = [(0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10)]
    faces = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)]
    out = u8(0) + short_str(b'TrevalisStlFormat_Version_06_00') + u8(1)
    out += bytes([1, 1, 1, 1, 1, 1, 1, 1, 1, 1])
    out += u8(0) + u8(1) + i64(0) + i64(10) + i64(0) + i64(10) + i64(0) + i64(10)
    out += u8(1) + u64(4) + u8(1) + u64(4) + u8(1)
    out += u8(2) + short_str(state) + u8(1)
    out += u8(8) + u64(4) + b''.join(bytes(p) for p in points) + u8(9)
    out += u8(0x0A) + u64(0) + u8(0x0B)
    contour = u8(0x6E) + u64(3) + u64(0) + u8(1) + u64(0) + u64(1) + u64(2) + u64(1)
    contour += u8(0x8C) + long_str(b'fin') + u64(0) + u8(0) + u64(0) + u64(2) + u8(0x8D) + u8(0x6F)
    surface = u8(0x0E) + u16(0) + u64(0) + long_str(b'Skin') + u64(5) + u64(4)
    surface += b''.join(bytes(f) for f in faces)
    surface += u8(0x10) + u64(0) + u64(1 if with_extras else 0) + (contour if with_extras else b'') + u8(0x11)
    surface += u8(0xC6) + u8(1) + u8(0xC7) + u8(0x0F)
    out += u8(0x0C) + u64(1) + surface + u64(0) + u64(0) + u8(0x3C) + u64(0) + u8(0x3D) + u8(0x0D)
    empty_feature = lambda graphs: (long_str(b'') + u64(0) + bytes([1, 1, 1]) + u64(0) + u64(0) +
                                    (u64(1) + u8(0x78) + long_str(b'c') + contour + u8(0x79) if with_extras
                                     else u64(0)) + u64(0) + u8(1) + graphs)
    graph = u8(0x4A) + long_str(b'g') + u64(2) + bytes([0, 1, 1, 2]) + u8(0x4B)
    out += u8(0x82) + empty_feature(u64(0)) + u8(0x83)
    out += u8(0x48) + empty_feature(u64(1) + graph if with_extras else u64(0)) + u8(0x49)
    out += u8(0x12) + u32(0xC0C0C0) + u32(0) + struct.pack('<f', 20.0) + u32(0x808080) + u8(0x13)
    # Marks and visibility belong to standard triangles; a compact mesh stores none.
    standard = state == b'Standard'
    out += u8(0x14) + (u64(4) + bytes([0, 1, 0, 0]) if standard else u64(0)) + u8(0x15)
    out += u8(0xC8) + (u64(4) + bytes([1, 1, 0, 1]) if standard else u64(0)) + u8(0xC9)
    out += u8(0x32) + u64(0) + u8(0x33) + u8(3)
    out += u8(0x96) + u64(1) + u64(0) + u64(99) + u8(0x97)
    out += u8(0xA0)
    for group in (0xBA, 0xA2, 0xA6, 0xAA, 0xAE, 0xB2, 0xB6, 0xCC, 0xD0, 0xD4):
        if group == 0xA2 and with_extras:
            out += u8(group) + u64(1) + u8(0xA4) + long_str(b'm') + long_str(b'm') + i64(1)
            out += struct.pack('<4f', 1, 2, 3, 4) + u8(0xA5) + u8(group + 1)
        else:
            out += u8(group) + u64(0) + u8(group + 1)
    out += u8(0xA1)
    out += u8(0xCA) + (u8(1) + u64(1) * 4 if standard else u8(0)) + u8(0xCB)
    frames = []
    if with_extras:
        texture = (u8(1) + u64(1) + long_str(b't') + u64(1) + u64(2) + struct.pack('<6f', 0, 1, 0, 0, 0, 1) +
                   u64(1) + u64(1) + u64(0x11223344) + struct.pack('<5f', 0, 0, 1, 1, 0) +
                   struct.pack('<2d', 1, 1) + bytes([1, 1, 0, 1]) + u8(0) + u8(0) + u64(0) + u32(0))
        frames.append((b'StlTextures', texture))
        frames.append((b'EmbeddedParts', u8(1) + u64(1) + long_str(b'p') + u8(1) + bytes([0, 1, 2, 3])))
        frames.append((b'ElementInfo', u8(1) + i64(1) + i64(2) + u8(0) + i64(3) + u8(1) + i64(4) + i64(5)))
    out += u8(0xC2) + u64(len(frames))
    for name, payload in frames:
        head = long_str(name)
        end = len(out) + len(head) + 8 + len(payload)
        out += head + u64(end) + payload
    out += u8(0xC3)
    return out


def native_seeds():
    put('native', 'standard.native', native(b'Standard', True))
    put('native', 'compact.native', native(b'Compact', False))
    put('native', 'plain.native', native(b'Standard', False))

# XML: plain element trees with numbers, flags, text, attributes and entities.
def xml_seeds():
    put('xml', 'plain.xml', b'<?xml version="1.0" encoding="UTF-8"?>\n<Project version="3">\n'
        b' <Name lang="en">Part &amp; holder</Name>\n <Scale>1.5</Scale>\n <Count>12</Count>\n'
        b' <Visible>true</Visible>\n <List><Item id="1">-0.25</Item><Item id="2">1e300</Item></List>\n'
        b'</Project>\n')
    put('xml', 'nested.xml', b'<a><b><c x="1" y="2.5">text<d/></c></b><e>&#x41;&lt;</e></a>')
    put('xml', 'cdata.xml', b'<?xml version="1.0"?><r><![CDATA[1 2 3]]><n>nan</n><i>-2147483649</i></r>')


def preferences_seeds():
    text = ('<?xml version="1.0" encoding="UTF-16" ?><root><general><network><proxy_enabled>true'
            '</proxy_enabled><proxy_password></proxy_password></network><operations><autoplacement>'
            '<m_center>false</m_center><m_part_distance>5.000000</m_part_distance></autoplacement>'
            '</operations><printer><filament_color_0>0.5 0.5 1 1</filament_color_0><selected_printer>'
            'Nordax &amp; co</selected_printer><temperature_0>210</temperature_0></printer></general></root>')
    put('preferences', 'utf16.xml', b'\xff\xfe' + text.encode('utf-16-le'))
    put('preferences', 'utf8.xml', text.replace('UTF-16', 'UTF-8').encode('utf-8'))
    put('preferences', 'damaged.xml', b'<root><general><printer><filament_color_0>1 2 3</filament_color_0>'
        b'<unknown><temperature_0>x</temperature_0></unknown><printer><temp')


def commandtext_seeds():
    put('commandtext', 'json.txt', b'{"name":"Project.Import","parameters":{"file_name":"/tmp/a \\u00e9.stl"}}')
    put('commandtext', 'list.txt', b'{"name":"PartList.Import","parameters":{"file_names":["a.stl",3,null]}}')
    put('commandtext', 'keyvalue.txt', b'A??a==1&&b=2=3&c?d=4')


def modelharborreply_seeds():
    put('modelharborreply', 'token.json', b'\x01{"access_token":"T","expires_in":60,"error_description":"x"}')
    put('modelharborreply', 'search.json', b'\x03{"searchResult":[{"modelId":1,"name":"a","authorId":"u1",'
        b'"isCollectedByCurrentUser":true},7,{"modelId":1e400}]}')
    put('modelharborreply', 'list.json', b'\x05[{"modelId":-3,"title":"t","isUserModelOwner":true},[]]')
    put('modelharborreply', 'status.json', b'\x00{"analize":{"state":2},"verify":{"state":"2"},"state":3}')
    put('modelharborreply', 'user.json', b'\x01{"id":"u1","firstName":["x"],"email":"a@b.c","modelId":1099511627776}')


def versionreply_seeds():
    put('versionreply', 'good.json', b'{"Info":{"Version":{"Major":2,"Minor":2}},"Uri":"https://get.example/2.2"}')
    put('versionreply', 'types.json', b'{"Info":{"Version":{"Major":"2","Minor":1e400}},"Uri":"file:///x"}')
# Profiles: the reader byte (0 a profile database file, 1 a description) in front of small documents of both
# forms, UTF-8 and UTF-16.
def profiles_seeds():
    database = ('<?xml version="1.0" encoding="UTF-8"?><Trev:FabrivoBuildParameterFile xmlns:Trev="urn:Trevalis" '
                'Version="1.2"><MachineSettings><JumpSpeed>120</JumpSpeed><CustomCodes><StartCode><Line>G28</Line>'
                '</StartCode></CustomCodes></MachineSettings><Slicing><Default><SliceThickness>0.2</SliceThickness>'
                '</Default><Profile Name="a &amp; b" ReadOnly="true " CanBeDeleted="false "><Unknown><Deep>x</Deep>'
                '</Unknown><SliceThickness>0.1</SliceThickness></Profile></Slicing><Material><Profile Name="PLA">'
                '<Hopping><Enabled>True</Enabled></Hopping><BedTemperatureControl><DataPoint><BedTemperature>60'
                '</BedTemperature></DataPoint></BedTemperatureControl></Profile></Material>'
                '</Trev:FabrivoBuildParameterFile>')
    put('profiles', 'database.bpprof', b'\x00' + database.encode('utf-8'))
    put('profiles', 'database16.bpprof', b'\x00\xff\xfe' + database.replace('UTF-8', 'UTF-16').encode('utf-16-le'))
    description = ('<R><Quillmark><G ProfilesXMLName="P" DisplayName="k"><Profile><A Type="Double" Min="0" Max="1">'
                   '0.5</A><O Options="a;;b;">a</O><C VisibilitySource="s" VisibleValue="v"><L Type="ListContainer" '
                   'Multiplicity="2"><Item><N Type="Int">1</N></Item></L></C></Profile></G><M/></Quillmark>'
                   '<ResourceDictionary><Entry Key="k"><Translation Language="en-US">Group</Translation></Entry>'
                   '</ResourceDictionary></R>')
    put('profiles', 'description.xml', b'\x01' + description.encode('utf-8'))


# Zip: both compression methods, folders, a comment, and the alternative "QX" record signatures.
def archive(entries, comment=b''):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w') as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
        z.comment = comment
    return buffer.getvalue()


def zip_seeds():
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

    # Zip64: every size and non-zero offset in the central headers' Zip64 extra fields, and a Zip64 end
    # record, as lib3mf writes its packages.
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0
    zip64 = io.BytesIO()
    with zipfile.ZipFile(zip64, 'w') as z:
        for name, data, method in small:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            with z.open(info, 'w', force_zip64=True) as f:
                f.write(data)
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    put('zip', 'zip64.zip', zip64.getvalue())


# 3MF: small packages of the 3MF reader tests (placements, units, a related part, components, binary
# mesh data) and one our writer would make in binary form.
def threemf_seeds():
    sys.path.insert(0, os.path.join(here, '..', 'am', '3mf', 'tests'))
    import make_package  # noqa: E402

    with tempfile.TemporaryDirectory() as scratch:
        # With the damaged shapes the reader warns of or refuses: references to nothing and to objects
        # defined later (a cycle), malformed and far placements, collapsed triangles, unknown units and
        # types, declarations in the parts read first and two entries of one name.
        damaged = ('item-names-nothing', 'component-cycle', 'component-defined-later', 'transform-short',
                   'transform-nan', 'transform-long', 'transform-huge', 'component-transform-huge',
                   'translation-huge', 'triangle-degenerate', 'unit-unknown', 'type-other', 'dtd-content-types',
                   'dtd-rels', 'entry-twice', 'entry-twice-case', 'unsupported-extension')
        # As other programs write them: components of another part, start parts found by their type, mesh
        # elements without a value or unknown to the core, extension content and a model of the draft.
        foreign = ('production-components', 'root-after-thumbnail', 'root-two-start-parts', 'vertex-without-z',
                   'triangle-misspelt', 'mesh-extension-elements', 'draft-093')
        for case in ('placed', 'inch', 'production', 'components-deep', 'binary-nan', 'loop') + damaged + foreign:
            out = os.path.join(scratch, case + '.3mf')
            make_package.case(case, out)
            put('threemf', case + '.3mf', open(out, 'rb').read())


# QRX project files: the small fixtures written by our QRX writer (an archive of two platforms with groups,
# properties, an embedded file and a slice stack, and a plain XML file of one box).
def qrx_seeds():
    for name in sorted(os.listdir(projects)):
        put('qrx', name, open(os.path.join(projects, name), 'rb').read())
    # Damaged copies of the plain box, of the shapes the reader refuses: an instance of a part that is not
    # there, two parts of one id, a far and a hugely scaled position, a foreign root element; and the
    # archive with its element stream twice.
    box = open(os.path.join(projects, 'box-plain.TrevQRX'), 'rb').read()
    position = b'<Position>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 </Position>'
    for name, old, new in (
            ('instance-of-nothing', b'<InternalID>2</InternalID>', b'<InternalID>99</InternalID>'),
            ('two-parts-one-id', b'</Objects>',
             box[box.find(b'<Object><UniquePart>'):box.find(b'</UniquePart></Object>') + 22] + b'</Objects>'),
            ('far-position', position, position.replace(b'1 0 0 0 0 1', b'1 0 0 1e300 0 1', 1)),
            ('scaled-position', position, position.replace(b'>1 0', b'>1e300 0', 1)),
            ('foreign-root', b'trev:ProjectFile', b'svg:svg')):
        if old not in box:
            sys.exit('qrx seed ' + name + ': text not found')
        put('qrx', name + '.TrevQRX', box.replace(old, new))
    with zipfile.ZipFile(os.path.join(projects, 'two-platforms-archive.TrevQRX')) as source:
        twice = io.BytesIO()
        with zipfile.ZipFile(twice, 'w', zipfile.ZIP_DEFLATED) as out, warnings.catch_warnings():
            warnings.simplefilter('ignore')  # the repeated name is the point
            for info in source.infolist():
                for _ in range(2 if info.filename == 'header.xml' else 1):
                    out.writestr(info, source.read(info))
        put('qrx', 'two-headers.TrevQRX', twice.getvalue())


# Project summaries: the default record, and one part with a sliced contour, a vector block and a platform.
def summary_seeds():
    put('summary', 'empty.xml', b'<?xml version="1.0" encoding="UTF-8"?><QRXSummary><UniquePartDefault><Mesh>'
        b'<NumTriangles>0</NumTriangles><NumVertices>0</NumVertices></Mesh><SliceStack><SliceDefault>'
        b'<SliceHeight>0</SliceHeight><NumContours>0</NumContours><NumVectorBlocks>0</NumVectorBlocks>'
        b'</SliceDefault></SliceStack></UniquePartDefault></QRXSummary>')
    put('summary', 'part.xml', b'<QRXSummary><UniquePart><Mesh><NumTriangles>12</NumTriangles>'
        b'<NumVertices>8</NumVertices></Mesh><SliceStack><Slice><SliceHeight>100</SliceHeight>'
        b'<NumContours>1</NumContours><Contour><NumContourPoints>4</NumContourPoints>'
        b'<TotalLengthContour>400000</TotalLengthContour><ContourIsClosed>true</ContourIsClosed>'
        b'<ContourIsOuter>true</ContourIsOuter></Contour><NumVectorBlocks>1</NumVectorBlocks><VectorBlock>'
        b'<NumVectorBlockVectors>2</NumVectorBlockVectors><TotalLengthVectors>5</TotalLengthVectors>'
        b'<VectorBlockTypeInfo><VectorType>Hatching</VectorType></VectorBlockTypeInfo></VectorBlock></Slice>'
        b'</SliceStack></UniquePart><Platform><Part PartIndex="0"/></Platform></QRXSummary>')


# Platform descriptions: one part (its STL file absent) placed twice.
def platformxml_seeds():
    put('platformxml', 'platform.xml', b'<?xml version="1.0" encoding="UTF-8"?><Platform><Parts>'
        b'<Part PartID="1"><Name>Box</Name><FilenameStl>Box.stl</FilenameStl></Part></Parts><Instances>'
        b'<Instance><Name>a</Name><PartReference>1</PartReference><Position>1 0 0 10 0 1 0 20 0 0 1 0 0 0 0 1'
        b'</Position></Instance><Instance><PartReference>0</PartReference></Instance></Instances></Platform>')


# Pelorin project and part files: the reader's fixtures (current and older layout, a part file).
def pelorin_seeds():
    folder = os.path.join(here, '..', 'am', 'qrxfileio', 'tests', 'data', 'pelorin')
    for name in sorted(os.listdir(folder)):
        put('pelorin', name, open(os.path.join(folder, name), 'rb').read())


# The files the project's own writers made, in the folder the seed writer filled.
class Written:
    def __init__(self, folder):
        self.folder = folder

    def read(self, kind, name):
        return open(os.path.join(self.folder, kind, name), 'rb').read()

    def names(self, kind):
        return sorted(os.listdir(os.path.join(self.folder, kind)))


# An archive's XML entries as plain files beside the archive itself, so that changes reach the XML at once
# (archives of protection level 1 carry the alternative "QX" signatures; encrypted entries are left out),
# UTF-16 ones also as UTF-8.
def with_entries(name, data):
    yield name, data
    plain = data
    for signature in (b'\x03\x04', b'\x01\x02', b'\x05\x06'):
        plain = plain.replace(b'QX' + signature, b'PK' + signature)
    if not zipfile.is_zipfile(io.BytesIO(plain)):
        return
    with zipfile.ZipFile(io.BytesIO(plain)) as z:
        for entry in z.namelist():
            text = z.read(entry) if entry.endswith('.xml') else b''
            if text.startswith(b'<'):
                yield name + '.' + entry, text
            elif text.startswith(b'\xff\xfe'):
                yield name + '.' + entry, text
                utf8 = text.decode('utf-16').replace('encoding="UTF-16"', 'encoding="UTF-8"', 1)
                yield name + '.utf8.' + entry, utf8.encode('utf-8')


# The targets that pick their reader from the first byte get that byte in front of each seed.
# Layer readers: 0 CLI long form, 1 CLI short form, 2 SLC, 3 SLI, 4 CLF, 5 compressed container.
def layerfile_seeds(written):
    for reader, name in enumerate(['0', '35', '4', '3', '49', 'container']):
        put('layerfile', name + '.layers', bytes([reader]) + written.read('layers', name + '.layers'))


def lmf_seeds(written):
    put('lmf', '44.lmf', written.read('layers', '44.layers'))


# MTT files, plain and compressed.
def mtt_seeds(written):
    for name in ['51', '51c']:
        put('mtt', name + '.mtt', written.read('layers', name + '.layers'))


# SLM files, plain and compressed, and a material database (the target also parses every input as one).
def slm_seeds(written):
    for name in ['47', '48']:
        put('slm', name + '.slm', written.read('layers', name + '.layers'))
    put('slm', 'database.xml', b'<SLMMaterialDatabase><Categories><Category Name="M"><Shortcuts>'
        b'<BuildStrategy Name="S"><!-- c --><L a="1"><P>200</P></L></BuildStrategy></Shortcuts></Category>'
        b'</Categories></SLMMaterialDatabase>')


# BLT programs: the plain text with a reader byte of 0, and the text again with a byte of 1 (the target
# enciphers it); wza files as written.
def bltprogram_seeds(written):
    text = written.read('layers', '53.layers')
    put('bltprogram', '53.blt', bytes([0]) + text)
    put('bltprogram', '53e.blt', bytes([1]) + text)


def wza_seeds(written):
    put('wza', '54.wza', written.read('layers', '54.layers'))


# Parameter readers: 0 FDM parameter database, 1 printer profile file.
def parameterfile_seeds(written):
    for name in written.names('params'):
        reader = 0 if name.startswith('fdm') else 1
        for seed, data in with_entries(name, written.read('params', name)):
            put('parameterfile', seed, bytes([reader]) + data)


# Machine-family parameter files, named "<family byte>-<family>-<form>.xml" by the seed writer.
def paramfamilies_seeds(written):
    for name in written.names('families'):
        for seed, data in with_entries(name, written.read('families', name)):
            put('paramfamilies', seed, bytes([int(name[0])]) + data)
    # Hand-written files of the internal SLA (byte 240) and Arcam (byte 241) families.
    root = b'<?xml version="1.0" encoding="UTF-8"?><Trev:%s xmlns:Trev="urn:Trevalis">%s</Trev:%s>'
    sla = (b'<FileVersion><Major>2</Major><Minor>0</Minor></FileVersion><MachineConfiguration><ScanAreas>'
           b'<SplitX><Coordinate>1.5</Coordinate><Overlap>0.1</Overlap></SplitX></ScanAreas></MachineConfiguration>'
           b'<General><Options><ResolutionSli>80</ResolutionSli></Options></General><Categories><Default/>'
           b'<Category Name="C"><BuildStrategies><Profile Name="S"><Scanning><Border><Width>0.2</Width></Border>'
           b'</Scanning></Profile></BuildStrategies><Recoating><Profile Name="R"><RecoatingRanges><Range>'
           b'<EndHeight>1</EndHeight></Range></RecoatingRanges></Profile></Recoating><Pylora><Master>'
           b'<Version>1</Version></Master></Pylora></Category></Categories>')
    arcam = (b'<GenericParameters><General><Themes><RootPath>t</RootPath></Themes></General><StartPlateThemes>'
             b'<Theme Name="S"><File>a.xml</File><Width>100.0</Width></Theme></StartPlateThemes>'
             b'</GenericParameters><Categories><Category Name="C"><ProcessingThemes><Theme Name="t">'
             b'<Content>aGVsbG8=</Content></Theme></ProcessingThemes><ProcessingPresets><Themes><Theme>t</Theme>'
             b'</Themes></ProcessingPresets></Category></Categories>')
    put('paramfamilies', 'internalsla.xml', bytes([240]) + root % (b'TrevInternalSLABuildParameterFile', sla,
                                                                   b'TrevInternalSLABuildParameterFile'))
    put('paramfamilies', 'arcam.xml', bytes([241]) + root % (b'ArcamBuildParameterFile', arcam,
                                                             b'ArcamBuildParameterFile'))


# Machine readers: 0 Concept Laser parameter file, 1 MTT parameter file.
def machinefile_seeds(written):
    for reader, name in enumerate(['cl.xml', 'parameters.mtt']):
        for seed, data in with_entries(name, written.read('machines', name)):
            put('machinefile', seed, bytes([reader]) + data)


# Project files as written, plus the points, lines and planes of another writer (ours writes none), in a
# coordinate system.
def projectfile_seeds(written):
    for name in written.names('project'):
        for seed, data in with_entries(name, written.read('project', name)):
            put('projectfile', seed, data)
    plain = written.read('project', 'project-0.xml')
    system = (b'<CoordinateSystem><id>900</id><TransformMatrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1'
              b'</TransformMatrix></CoordinateSystem>')
    objects = (b'<Object><Point3D><CoordinateSystem>900</CoordinateSystem><Label>p</Label><Point>1 2 3</Point>'
               b'</Point3D></Object><Object><Line3D><Point1>0 0 1</Point1><Point2>1 0 0</Point2></Line3D>'
               b'</Object><Object><Plane3D><CoordinateSystem>900</CoordinateSystem><Center>0 0 1</Center>'
               b'<Normal>0 0 5</Normal></Plane3D></Object>')
    for tag, content in ((b'CoordinateSystems', system), (b'Objects', objects)):
        if b'<' + tag + b'/>' in plain:
            plain = plain.replace(b'<' + tag + b'/>', b'<' + tag + b'>' + content + b'</' + tag + b'>', 1)
        else:
            plain = plain.replace(b'<' + tag + b'>', b'<' + tag + b'>' + content, 1)
    put('projectfile', 'objects.xml', plain)


# Build jobs: a family byte (0 generic, 1 RUVO, 2 BLT, 3 AdditiveIndustries, 4 InternalSLA, 5 Michelin), a 4-byte length, the plain job description, then its one
# binary vector file, built from the tag tables (header, one layer with a polygon, vectors and a chain block).
def buildjob_seeds():
    def tag(tid, content):
        return struct.pack('<II', tid, len(content)) + content

    def block(btype, geometry):
        body = tag(2120, bytes([btype])) + tag(2121, struct.pack('<i', 0)) + tag(2122, struct.pack('<i', -1))
        body += tag(2123, struct.pack('<i', 0))
        return tag(212, body + tag(2124, geometry))

    blocks = [(0, 'Polygon', struct.pack('<8f', 0, 0, 1, 0, 1, 1, 0, 1)),
              (1, 'Vectors', struct.pack('<4f', 0, 0, 2, 2)),
              (3, 'Chains', struct.pack('<I6fI', 3, 0, 0, 1, 0, 1, 1, 0))]
    layer = tag(210, struct.pack('<f', 0.1))
    records = b''.join(block(b, g) for b, _, g in blocks)

    def binary_and_offsets(text):
        header = tag(1, tag(10, text) + tag(11, struct.pack('<QQ', 1, 0)))
        offsets = []
        at = len(header) + 8 + 8 + len(layer)
        for btype, _, geometry in blocks:
            offsets.append(at)
            at += len(block(btype, geometry))
        return header + tag(2, tag(21, layer + records)), offsets

    binary, offsets = binary_and_offsets(b'TrevalisBinaryFile')
    data_blocks = b''.join(
        b'<DataBlock><References><Part>0</Part><Process>0</Process></References><Summary><MarkDistance>0</MarkDistance>'
        b'</Summary><Bin type="' + kind.encode() + b'"><FileID>0</FileID><Pos>' + str(pos).encode() + b'</Pos></Bin></DataBlock>'
        for (_, kind, _), pos in zip(blocks, offsets))
    description = (b'<?xml version="1.0" encoding="UTF-8"?>\n<TrevalisBuildJob><FileInfo><Version><Major>1</Major>'
                   b'<Minor>0</Minor></Version></FileInfo><GeneralInfo><JobName>seed</JobName></GeneralInfo><Parts><Part>'
                   b'<ID>0</ID><Name>p</Name></Part></Parts><ProcessParameterSets><ParameterSet><ID>0</ID><Name>s</Name>'
                   b'</ParameterSet></ProcessParameterSets><BinaryFiles><BinaryFile><ID>0</ID><Name>SomeBinary_0.bin</Name>'
                   b'</BinaryFile></BinaryFiles><Layers><LayerThickness>0.1000</LayerThickness><Layer><Z>0.1000</Z>'
                   b'<Summary><TotalMarkDistance>0</TotalMarkDistance></Summary>' + data_blocks + b'</Layer></Layers>'
                   b'</TrevalisBuildJob>\n')
    put('buildjob', 'small.job', b'\x00' + struct.pack('<I', len(description)) + description + binary)

    # The other families read the generic document with their own root, additions and part-named file.
    families = [(2, 'blt', b'BLTJob', b'BLTBinaryFile',
                 b'<Layers><LayerThickness>0.1000</LayerThickness><LayerRecoatingTime>1.0000</LayerRecoatingTime>'),
                (3, 'additiveindustries', b'AIJob', b'AdditiveIndustriesBinaryFile',
                 b'<ProcessSteps><Manufacturing><OxygenLevel>0.0001</OxygenLevel></Manufacturing></ProcessSteps>'
                 b'<Summary><Material><Type>t</Type></Material><BuildPlate><ID>1</ID></BuildPlate></Summary><Layers>'),
                (4, 'internalsla', b'InternalSLAJob', b'InternalSLABinaryFile',
                 b'<Recoating><Default><End>5</End></Default><Range><Start>0</Start></Range></Recoating><Layers>'),
                (5, 'michelin', b'MichelinJob', b'MichelinBinaryFile', b'<Layers>')]
    for byte, name, root, header, layers in families:
        binary, offsets = binary_and_offsets(header)
        data_blocks = b''.join(
            b'<DataBlock><ID>' + str(i).encode() + b'</ID><References><Part>0</Part><Process>0</Process></References>'
            b'<Summary><MarkDistance>0</MarkDistance></Summary>'
            + (b'<Timing><Dep><ID>0</ID><StartMode>wait</StartMode></Dep></Timing>' if i else b'')
            + b'<Bin type="' + kind.encode() + b'"><FileID>0</FileID><Pos>' + str(pos).encode() + b'</Pos></Bin>'
            b'</DataBlock>'
            for i, ((_, kind, _), pos) in enumerate(zip(blocks, offsets)))
        description = (b'<?xml version="1.0" encoding="UTF-8"?>\n<' + root + b'><FileInfo><Version><Major>1</Major>'
                       b'<Minor>0</Minor></Version></FileInfo><GeneralInfo><JobName>seed</JobName></GeneralInfo><Parts>'
                       b'<Part><ID>0</ID><Name>part0</Name></Part></Parts><ProcessParameterSets><ParameterSet><ID>0</ID>'
                       b'<Name>s</Name></ParameterSet></ProcessParameterSets><BinaryFiles><BinaryFile><ID>0</ID>'
                       b'<Name>part0.bin</Name></BinaryFile></BinaryFiles>'
                       + layers.replace(b'<Layers>', b'<Layers><LayerThickness>0.1000</LayerThickness>', 1 if b'LayerThickness' not in layers else 0)
                       + b'<Layer><Z>0.1000</Z><Summary><TotalMarkDistance>0</TotalMarkDistance></Summary>' + data_blocks
                       + b'</Layer></Layers></' + root + b'>\n')
        put('buildjob', name + '.job', bytes([byte]) + struct.pack('<I', len(description)) + description + binary)

    binary, offsets = binary_and_offsets(b'RUVOBinaryFile')
    data_blocks = b''.join(
        b'<DataBlock><ID>' + str(i).encode() + b'</ID><References><Part>0</Part><ParameterSet>0</ParameterSet>'
        b'<ScanField>0</ScanField></References><Summary><MarkDistance>0</MarkDistance></Summary>'
        + (b'<Timing><DependsOn><DataBlock><Reference>0</Reference><StartMode>wait</StartMode></DataBlock>'
           b'</DependsOn></Timing>' if i else b'')
        + b'<Binary type="' + kind.encode() + b'"><FileID>0</FileID><Pos>' + str(pos).encode() + b'</Pos></Binary>'
        b'</DataBlock>'
        for i, ((_, kind, _), pos) in enumerate(zip(blocks, offsets)))
    description = (b'<?xml version="1.0" encoding="UTF-8"?>\n<BuildJob><JobID>seed</JobID><FileInfo><Version>'
                   b'<Major>1</Major><Minor>1</Minor></Version></FileInfo><GeneralInfo><BuildStyle>b</BuildStyle>'
                   b'<Material>m</Material><Parameters><RecoatingSweeps>1</RecoatingSweeps></Parameters></GeneralInfo>'
                   b'<ScanFields><ScanField><ID>0</ID><Reference>f</Reference></ScanField></ScanFields><Lasers><Laser>'
                   b'<ID>0</ID><Reference>l</Reference></Laser></Lasers><Recoating><Default><End>5</End></Default>'
                   b'<Range><Start>0</Start></Range></Recoating><Parts><Part><ID>0</ID><Name>part0</Name><BinaryInfo>'
                   b'<BinaryID>0</BinaryID></BinaryInfo></Part></Parts><ProcessParameterSets><ParameterSet><ID>0</ID>'
                   b'<Name>s</Name><Type>Hatching</Type><LaserSpeed>250.0000</LaserSpeed><LaserSet><ID>1</ID>'
                   b'<LaserDiameter>0.1000</LaserDiameter><LaserPower>100.0000</LaserPower></LaserSet></ParameterSet>'
                   b'</ProcessParameterSets><BinaryFiles><BinaryFile><ID>0</ID><Name>part0.bin</Name></BinaryFile>'
                   b'</BinaryFiles><Layers><LayerThickness>0.1000</LayerThickness><LayerRecoatingTime>2.0000'
                   b'</LayerRecoatingTime><Layer><Z>0.1000</Z><LayerScanTime>1.0000</LayerScanTime><Summary>'
                   b'<TotalMarkDistance>0</TotalMarkDistance></Summary>' + data_blocks + b'</Layer></Layers>'
                   b'</BuildJob>\n')
    put('buildjob', 'ruvo.job', b'\x01' + struct.pack('<I', len(description)) + description + binary)


# Runs the seed writer into a temporary folder and hands what it wrote to each maker.
def written_by_the_project(writer, makers):
    with tempfile.TemporaryDirectory() as made:
        # The compressor's input: the sectioned layer file of the container's tests, small.
        sectioned = os.path.join(made, 'plain.layers')
        subprocess.run([sys.executable, os.path.join(here, '..', 'am', 'sliceio', 'tests', 'scripts',
                                                     'plain_layerfile.py'), 'write', sectioned,
                        os.path.join(made, 'ranges.json')], check=True)
        subprocess.run([writer, made, os.path.join(fixtures, 'cube_ascii.stl'), sectioned], check=True)
        written = Written(made)
        for make in makers:
            make(written)


# The seed makers, one per fuzz target (the folder of a target's seeds is its kind in lower case). A target
# added to fuzz/ gets its maker here: in the first list when its seeds are made here, in the second when
# they come from files the seed writer made.
plain_makers = [
    preferences_seeds,
    commandtext_seeds,
    versionreply_seeds,
    modelharborreply_seeds,
    stl_seeds,
    native_seeds,
    xml_seeds,
    zip_seeds,
    threemf_seeds,
    qrx_seeds,
    buildjob_seeds,
    profiles_seeds,
    summary_seeds,
    platformxml_seeds,
    pelorin_seeds,
]
written_makers = [
    layerfile_seeds,
    lmf_seeds,
    mtt_seeds,
    slm_seeds,
    bltprogram_seeds,
    wza_seeds,
    parameterfile_seeds,
    paramfamilies_seeds,
    machinefile_seeds,
    projectfile_seeds,
]

for make in plain_makers:
    make()
if len(sys.argv) > 2:
    written_by_the_project(sys.argv[2], written_makers)
