#!/usr/bin/env python3
"""Builds the 3MF packages of the reader tests: python3 make_package.py CASE OUT.3mf

Each case is a small package written with zipfile, so the reader meets packages that no code of
ours wrote: placements and units to check, and damaged or hostile ones to refuse."""
import struct
import sys
import zipfile

CORE = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
PROD = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06"
START = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"
SLICE = "http://schemas.microsoft.com/3dmanufacturing/slice/2015/07"
CONTENT = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
           '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
           '<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>'
           '</Types>')

# A tetrahedron of 10 mm edges along the axes.
TETRA_VERTICES = [(0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10)]
TETRA_TRIANGLES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def rels(targets):
    items = "".join('<Relationship Target="%s" Id="rel%d" Type="%s"/>' % (t, i, ty)
                    for i, (t, ty) in enumerate(targets))
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships '
            'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % items)


def mesh(vertices=TETRA_VERTICES, triangles=TETRA_TRIANGLES, extra_vertex=""):
    v = "".join('<vertex x="%s" y="%s" z="%s"/>' % tuple(map(str, p)) for p in vertices)
    t = "".join('<triangle v1="%s" v2="%s" v3="%s"/>' % tuple(map(str, f)) for f in triangles)
    return "<mesh><vertices>%s%s</vertices><triangles>%s</triangles></mesh>" % (v, extra_vertex, t)


def model(resources, build, unit="millimeter", head="", namespaces=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>%s<model unit="%s" xml:lang="en-US" xmlns="%s"%s>'
            '<resources>%s</resources><build>%s</build></model>' % (head, unit, CORE, namespaces, resources, build))


def package(out, entries):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)


def standard(out, model_xml, extra=(), root="/3D/3dmodel.model"):
    package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([(root, START)])),
                  ("3D/3dmodel.model", model_xml)] + list(extra))


TETRA_OBJECT = '<object id="1" type="model">%s</object>' % mesh()
ITEM = '<item objectid="1"/>'


MAT = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02"
COLOURS = '<m:colorgroup id="5"><m:color color="#ff0000"/><m:color color="#00ff00"/></m:colorgroup>'


def coloured_tetra(p1, pid=5, object_attributes=""):
    faces = "".join('<triangle v1="%d" v2="%d" v3="%d" pid="%d" p1="%d"/>' % (f + (pid, p1)) for f in TETRA_TRIANGLES)
    vertices = "".join('<vertex x="%d" y="%d" z="%d"/>' % p for p in TETRA_VERTICES)
    return ('<object id="1" type="model"%s><mesh><vertices>%s</vertices><triangles>%s</triangles></mesh></object>'
            % (object_attributes, vertices, faces))


# Base materials of the core namespace; the one without a name is no value.
BASES = ('<basematerials id="4"><base name="PLA" displaycolor="#FFFFFF"/><base displaycolor="#FF0000"/>'
         '<base name="PETG" displaycolor="#00FF00"/></basematerials>')


# Property resources that the reader must refuse, each with the tetrahedron as object 1.
MATERIAL_CASES = {
    "colour-length": '<m:colorgroup id="5"><m:color color="#ff00"/></m:colorgroup>' + coloured_tetra(0),
    "value-before-group": '<m:color color="#ff0000"/>' + TETRA_OBJECT,
    "p1-outside": COLOURS + coloured_tetra(2),
    "pindex-outside": COLOURS + TETRA_OBJECT.replace('type="model"', 'type="model" pid="5" pindex="7"'),
    "pindices-outside": COLOURS + '<m:multiproperties id="6" pids="5"><m:multi pindices="9"/></m:multiproperties>'
                        + TETRA_OBJECT,
    "multi-short": COLOURS + '<m:colorgroup id="7"><m:color color="#0000ff"/></m:colorgroup>'
                   '<m:multiproperties id="6" pids="5 7"><m:multi pindices="0"/></m:multiproperties>' + TETRA_OBJECT,
    "multi-of-multi": COLOURS + '<m:multiproperties id="6" pids="5"><m:multi pindices="0"/></m:multiproperties>'
                      '<m:multiproperties id="8" pids="6"><m:multi pindices="0"/></m:multiproperties>' + coloured_tetra(0, 8),
    "multi-of-itself": '<m:multiproperties id="6" pids="6"><m:multi pindices="0"/></m:multiproperties>'
                       + coloured_tetra(0, 6),
    "base-outside": BASES + coloured_tetra(2, 4),
    # Readable ones: a value element without its attribute is no value, so the next takes its position.
    "colour-without-colour": '<m:colorgroup id="5"><m:color/><m:color color="#00ff00"/></m:colorgroup>'
                             + coloured_tetra(0),
    "multi-without-pindices": COLOURS + '<m:multiproperties id="6" pids="5"><m:multi/><m:multi pindices="1"/>'
                              '</m:multiproperties>' + coloured_tetra(0, 6),
    "base": BASES + coloured_tetra(1, 4),
    # The largest resource id there is.
    "colour-id-largest": '<m:colorgroup id="2147483647"><m:color color="#00ff00"/></m:colorgroup>'
                         + coloured_tetra(0, 2147483647),
    "texid-unknown": '<m:texture2dgroup id="6" texid="99"><m:tex2coord u="0" v="0"/></m:texture2dgroup>'
                     + coloured_tetra(0, 6),
}


def tetra_object(object_id, extra="", mesh_xml=None):
    return '<object id="%d" type="model">%s%s</object>' % (object_id, mesh() if mesh_xml is None else mesh_xml, extra)


def components(*placed):
    return "<components>%s</components>" % "".join(
        '<component objectid="%s"%s/>' % (o, (' transform="%s"' % t) if t else "") for o, t in placed)


IDENTITY_11 = "1 0 0 0 1 0 0 0 1 0 0"
HUGE_SCALE = "1e300 0 0 0 1e300 0 0 0 1e300 0 0 0"

# Packages that read, each with a warning of what was left out or repaired.
LENIENT_CASES = {
    "item-names-nothing": lambda: model(TETRA_OBJECT, ITEM + ITEM + '<item objectid="7"/>'),
    "item-without-objectid": lambda: model(TETRA_OBJECT, '<item/>' + ITEM),
    "component-names-nothing": lambda: model(
        TETRA_OBJECT + '<object id="2">%s</object>' % components((7, ""), (1, "")), '<item objectid="2"/>'),
    "component-defined-later": lambda: model(
        '<object id="1">%s</object>' % components((2, "")) + tetra_object(2), ITEM),
    # A -> B -> A: only the reference to the object defined before is followed.
    "component-cycle": lambda: model(
        tetra_object(1, components((2, ""))) + tetra_object(2, components((1, ""))), '<item objectid="2"/>'),
    "component-self": lambda: model(tetra_object(1, components((1, ""))), ITEM),
    "component-transform-short": lambda: model(
        TETRA_OBJECT + '<object id="2">%s</object>' % components((1, IDENTITY_11)), '<item objectid="2"/>'),
    "transform-short": lambda: model(TETRA_OBJECT + tetra_object(2),
                                     ITEM + '<item objectid="2" transform="%s"/>' % IDENTITY_11),
    "transform-nan": lambda: model(TETRA_OBJECT, '<item objectid="1" transform="nan 0 0 0 1 0 0 0 1 0 0 0"/>'),
    "transform-long": lambda: model(TETRA_OBJECT, '<item objectid="1" transform="1 0 0 0 1 0 0 0 1 5 0 0 9"/>'),
    "triangle-degenerate": lambda: model(
        '<object id="1">%s</object>' % mesh(triangles=TETRA_TRIANGLES + [(0, 0, 1)]), ITEM),
    "unit-unknown": lambda: model(TETRA_OBJECT, ITEM, unit="furlong"),
    "mesh-empty": lambda: model(TETRA_OBJECT + '<object id="2" type="model">%s</object>' % mesh([], []),
                                ITEM + '<item objectid="2"/>'),
    "type-other": lambda: model(TETRA_OBJECT.replace('type="model"', 'type="other"'), ITEM),
    "component-without-objectid": lambda: model(
        TETRA_OBJECT + '<object id="2"><components><component/><component objectid="1"/></components></object>',
        '<item objectid="2"/>'),
    # Elements the reader does not take are skipped with what they hold: a metadata element without a
    # name, a slice stack (meshes have none), an object that is not a resource; the item naming it finds
    # nothing.
    "skipped-elements": lambda: (
        '<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xml:lang="en-US" xmlns="%s" xmlns:s="%s">'
        '<metadata name="Title">Tetra &amp; co</metadata><metadata>orphan</metadata><resources>'
        '<s:slicestack id="3"><s:slice ztop="1"><s:vertices><s:vertex x="0" y="0"/></s:vertices></s:slice>'
        '</s:slicestack><unknown><object id="9" type="model">%s</object></unknown>%s</resources>'
        '<build>%s<item objectid="9"/></build></model>' % (CORE, SLICE, mesh(), TETRA_OBJECT, ITEM)),
}


def duplicate_entry(out, second_name):
    text = model(TETRA_OBJECT, ITEM)
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the repeated name, which is the point
        package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([("/3D/3dmodel.model", START)])),
                      ("3D/3dmodel.model", text), (second_name, model("", ""))])


DTD = '<!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'


def with_dtd_in(entry):
    def make(out):
        entries = [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([("/3D/3dmodel.model", START)])),
                   ("3D/3dmodel.model", model(TETRA_OBJECT, ITEM))]
        name, text = entries[entry]
        entries[entry] = (name, text.replace("?>", "?>" + DTD, 1))
        package(out, entries)
    return make


# Packages that must be refused, with a message.
REFUSED_CASES = {
    "transform-huge": lambda out: standard(out, model(TETRA_OBJECT, '<item objectid="1" transform="%s"/>' % HUGE_SCALE)),
    "translation-huge": lambda out: standard(out, model(TETRA_OBJECT, '<item objectid="1" transform="1 0 0 0 1 0 0 0 1 1e12 0 0"/>')),
    "component-transform-huge": lambda out: standard(out, model(
        TETRA_OBJECT + '<object id="2">%s</object>' % components((1, HUGE_SCALE)), '<item objectid="2"/>')),
    # The declaration comes after a comment longer than any look at the start of a part.
    "dtd-late": lambda out: standard(out, model(TETRA_OBJECT, ITEM, head="<!--" + " " * 200000 + "-->" + DTD)),
    "dtd-content-types": with_dtd_in(0),
    "dtd-rels": with_dtd_in(1),
    "entry-twice": lambda out: duplicate_entry(out, "3D/3dmodel.model"),
    "entry-twice-case": lambda out: duplicate_entry(out, "3d/3DModel.model"),
}


def damaged_entry(how, out):
    """A package whose model part is damaged inside the archive: "crc" (the stored CRC-32 is wrong),
    "short" / "long" (the declared size is 100 bytes more / less than the data), "flipped" (a byte in
    the middle of the deflated data is changed), "bomb" (over 1 MiB of text that deflates to less than
    a hundredth of it). "-large" after the kind makes the part over a megabyte of deflated data."""
    kind, _, large = how.partition("-")
    extra = ""
    if large:
        state = 12345  # a fixed sequence of coordinates that deflate poorly
        points = []
        for _ in range(250000):
            state = (state * 1103515245 + 12345) % 2**31
            points.append('<vertex x="%d.%06d" y="1" z="2"/>' % (state % 90, state % 999983))
        extra = "".join(points)
    text = model('<object id="1" type="model">%s</object>' % mesh(extra_vertex=extra), ITEM)
    if kind == "bomb":
        text = text.replace("<resources>", "<!--" + " " * (8 << 20) + "--><resources>")
    standard(out, text)
    if kind == "bomb":
        return
    with zipfile.ZipFile(out) as z:
        info = z.getinfo("3D/3dmodel.model")
    data = bytearray(open(out, "rb").read())
    # Local and central headers both hold CRC-32, stored size and size in this order.
    fields = struct.pack("<III", info.CRC, info.compress_size, info.file_size)
    crc, size = info.CRC, info.file_size
    if kind == "crc":
        crc ^= 1
    elif kind == "short":
        size += 100
    elif kind == "long":
        size -= 100
    elif kind == "flipped":
        start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
        data[start + info.compress_size // 2] ^= 0x5A
    else:
        sys.exit("unknown damage " + how)
    changed = bytes(data).replace(fields, struct.pack("<III", crc, info.compress_size, size))
    if kind != "flipped" and bytes(data).count(fields) != 2:
        sys.exit("headers not found")
    open(out, "wb").write(changed)


def wrong_crc(out, entry):
    """Makes the CRC-32 that both headers of the entry store wrong."""
    with zipfile.ZipFile(out) as z:
        info = z.getinfo(entry)
    data = open(out, "rb").read()
    fields = struct.pack("<III", info.CRC, info.compress_size, info.file_size)
    if data.count(fields) != 2:
        sys.exit("headers not found")
    open(out, "wb").write(data.replace(fields, struct.pack("<III", info.CRC ^ 1, info.compress_size, info.file_size)))


THUMBNAIL = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"
DRAFT = "http://schemas.microsoft.com/3dmanufacturing/2013/01"
VENDOR = "http://example.com/vendor/mesh-extras/2024"
PNG_1X1 = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f"
           b"\x15\xc4\x89\x00\x00\x00\rIDATx\x9cc\xf8\xff\xff?\x00\x05\xfe\x02\xfe\xa7\x35\x81\x84\x00\x00"
           b"\x00\x00IEND\xaeB`\x82")


def lined_tetra_lines():
    """The tetrahedron's model part with one element per line, as many writers lay it out: the second
    vertex is on line 8, the triangles on lines 13 to 16."""
    return (['<?xml version="1.0" encoding="UTF-8"?>',
             '<model unit="millimeter" xml:lang="en-US" xmlns="%s">' % CORE,
             ' <resources>', '  <object id="1" type="model">', '   <mesh>', '    <vertices>']
            + ['     <vertex x="%d" y="%d" z="%d"/>' % p for p in TETRA_VERTICES]
            + ['    </vertices>', '    <triangles>']
            + ['     <triangle v1="%d" v2="%d" v3="%d"/>' % f for f in TETRA_TRIANGLES]
            + ['    </triangles>', '   </mesh>', '  </object>', ' </resources>',
               ' <build><item objectid="1"/></build>', '</model>'])


def lined_tetra(line=None, text=None, insert_after=None):
    """The lined tetrahedron with line `line` (from 1) replaced by `text`, or `text` put after line
    `insert_after`."""
    lines = lined_tetra_lines()
    if line is not None:
        lines[line - 1] = text
    if insert_after is not None:
        lines.insert(insert_after, text)
    return "\n".join(lines)


def long_mesh(faulty_vertex=None, faulty_triangle=None, first_vertex=None, before_vertices=""):
    """A strip of 60000 triangles over 60002 vertices, one element per line (vertex k on line 6 + k,
    triangle k on line 60010 + k), long enough for its lists to be parsed in pieces; the vertex or
    triangle of the given number (from 1) lacks its last value."""
    n = 60002
    vertices = ['<vertex x="%d" y="%d" z="0"/>' % (k // 2, k % 2) if k + 1 != faulty_vertex else
                '<vertex x="%d" y="%d"/>' % (k // 2, k % 2) for k in range(n)]
    triangles = ['<triangle v1="%d" v2="%d" v3="%d"/>' % (k, k + 1, k + 2) if k + 1 != faulty_triangle else
                 '<triangle v1="%d" v2="%d"/>' % (k, k + 1) for k in range(n - 2)]
    if first_vertex is not None:
        vertices[0] = first_vertex
    if before_vertices:
        vertices.insert(0, before_vertices)
    return "\n".join(['<?xml version="1.0" encoding="UTF-8"?>',
                      '<model unit="millimeter" xml:lang="en-US" xmlns="%s">' % CORE,
                      '<resources>', '<object id="1" type="model">', '<mesh>', '<vertices>'] + vertices +
                     ['</vertices>', '<triangles>'] + triangles +
                     ['</triangles>', '</mesh>', '</object>', '</resources>', '<build><item objectid="1"/></build>',
                      '</model>'])


def jpeg_bytes():
    import io
    from PIL import Image
    buffer = io.BytesIO()
    Image.new("RGB", (4, 4), (200, 30, 30)).save(buffer, "JPEG")
    return buffer.getvalue()


def production_components(out, placed_id=1):
    """Object 2 of the root is made of two components that place object 1 of another model part (the
    production path), the first moved 20 mm along x; with the UUIDs and the root part's relationship to
    the other part that the production extension asks for."""
    uuid = "8c5f7a2e-0b1d-4c3e-9f00-%012d"
    produced = ' xmlns:p="%s" requiredextensions="p"' % PROD
    part = model(TETRA_OBJECT.replace('type="model"', 'type="model" p:UUID="%s"' % (uuid % 1)),
                 "", namespaces=produced).replace("<build>", '<build p:UUID="%s">' % (uuid % 9))
    root = model('<object id="2" type="model" p:UUID="%s"><components>'
                 '<component objectid="%d" p:path="/3D/Objects/part.model" p:UUID="%s"'
                 ' transform="1 0 0 0 1 0 0 0 1 20 0 0"/>'
                 '<component objectid="%d" p:path="/3D/Objects/part.model" p:UUID="%s"/></components></object>'
                 % (uuid % 2, placed_id, uuid % 3, placed_id, uuid % 4),
                 '<item objectid="2" p:UUID="%s"/>' % (uuid % 5),
                 namespaces=produced).replace("<build>", '<build p:UUID="%s">' % (uuid % 6))
    standard(out, root, [("3D/Objects/part.model", part),
                         ("3D/_rels/3dmodel.model.rels", rels([("/3D/Objects/part.model", START)]))])


def with_rels(out, relations, parts):
    package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels(relations))] + parts)


TWO_TETRAS = model(TETRA_OBJECT + tetra_object(2), ITEM + '<item objectid="2" transform="1 0 0 0 1 0 0 0 1 30 0 0"/>')

# Packages as other programs write them, each read through its own fault.
OTHER_WRITER_CASES = {
    "production-components": production_components,
    "production-component-names-nothing": lambda out: production_components(out, 7),
    # The root part's relationship comes after the thumbnail's, and the part is no ".model".
    "root-after-thumbnail": lambda out: with_rels(
        out, [("/Metadata/thumbnail.png", THUMBNAIL), ("/3D/assembly.xml", START)],
        [("Metadata/thumbnail.png", PNG_1X1), ("3D/assembly.xml", model(TETRA_OBJECT, ITEM))]),
    # A vendor's relationship to a model part of its own comes first.
    "root-after-vendor-model": lambda out: with_rels(
        out, [("/3D/vendor.model", "http://example.com/vendor/scene"), ("/3D/3dmodel.model", START)],
        [("3D/vendor.model", TWO_TETRAS), ("3D/3dmodel.model", model(TETRA_OBJECT, ITEM))]),
    "root-two-start-parts": lambda out: with_rels(
        out, [("/3D/a.model", START), ("/3D/b.model", START)],
        [("3D/a.model", model(TETRA_OBJECT, ITEM)), ("3D/b.model", TWO_TETRAS)]),
    # Without a start-part relationship the first model part named is the root.
    "root-untyped": lambda out: with_rels(
        out, [("/3D/notes.xml", "http://example.com/notes"), ("/3D/main.model", "http://example.com/scene")],
        [("3D/notes.xml", "<notes/>"), ("3D/main.model", model(TETRA_OBJECT, ITEM))]),
    # A vertex and triangles each missing a value, an element of the core no mesh holds.
    "vertex-without-z": lambda out: standard(out, lined_tetra(8, '     <vertex x="10" y="0"/>')),
    "triangle-without-v3": lambda out: standard(out, lined_tetra(14, '     <triangle v1="0" v2="1"/>')),
    "triangle-misspelt": lambda out: standard(out, lined_tetra(15, '     <triangel v1="0" v2="3" v3="2"/>')),
    "mesh-core-element": lambda out: standard(out, lined_tetra(text='    <beamlattice radius="1"/>', insert_after=17)),
    # A second mesh replaces the first: the fault is in it.
    "second-mesh-vertex-without-z": lambda out: standard(out, lined_tetra(
        text='   <mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="1" y="0"/></vertices></mesh>',
        insert_after=18)),
    "vertex-without-z-far": lambda out: standard(out, long_mesh(faulty_vertex=45000)),
    "triangle-without-v3-far": lambda out: standard(out, long_mesh(faulty_triangle=50000)),
    # Content of an extension inside a mesh, not required: skipped, with a prefix or a default namespace
    # of its own.
    "mesh-extension-elements": lambda out: standard(out, lined_tetra(
        text='    <v:normals xmlns:v="%s"><v:normal/></v:normals><normals xmlns="%s"><normal/></normals>'
             % (VENDOR, VENDOR), insert_after=17)),
    # Extension content among the vertices: a child of the first vertex, an element with coordinates of
    # its own before it.
    "vertex-with-extension": lambda out: standard(out, lined_tetra(
        7, '     <vertex x="0" y="0" z="0"><v:mark xmlns:v="%s"/></vertex>' % VENDOR)),
    "vertices-with-extension-point": lambda out: standard(out, lined_tetra(
        text='     <v:anchor xmlns:v="%s" x="5" y="5" z="5"/>' % VENDOR, insert_after=6)),
    # The same in a mesh whose lists are parsed in pieces, and that mesh plain.
    "long-vertex-with-extension": lambda out: standard(out, long_mesh(
        first_vertex='<vertex x="0" y="0" z="0"><v:mark xmlns:v="%s"/></vertex>' % VENDOR)),
    "long-vertices-with-extension-point": lambda out: standard(out, long_mesh(
        before_vertices='<v:anchor x="5" y="5" z="5"/>').replace(
            'xmlns="%s">' % CORE, 'xmlns="%s" xmlns:v="%s">' % (CORE, VENDOR), 1)),
    "long-mesh": lambda out: standard(out, long_mesh()),
    # Two faulty coordinates: the first of them is named.
    "coordinates-x-and-z": lambda out: standard(out, lined_tetra(8, '     <vertex x="1e12" y="0" z="nan"/>')),
    "coordinates-y-and-z": lambda out: standard(out, lined_tetra(8, '     <vertex x="10" y="ten" z="1e12"/>')),
    # The model element in another namespace, or none.
    "model-namespace-other": lambda out: standard(out, model(TETRA_OBJECT, ITEM).replace(CORE, "urn:example:other")),
    "model-namespace-none": lambda out: standard(out, model(TETRA_OBJECT, ITEM).replace(' xmlns="%s"' % CORE, "")),
    "model-prefixed-other": lambda out: standard(
        out, '<?xml version="1.0" encoding="UTF-8"?><x:model xmlns:x="urn:example:other" unit="millimeter">'
             '<x:resources/><x:build/></x:model>'),
    "root-element-other": lambda out: standard(
        out, '<?xml version="1.0" encoding="UTF-8"?><scene xmlns="%s"><object id="1"/></scene>' % CORE),
    # The draft 0.9.3 of the format: colours as resources, ids from 0.
    "draft-093": lambda out: standard(out, (
        '<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xml:lang="en-US" xmlns="%s">'
        '<resources><color id="0" value="#FF0000"/><object id="0" type="model" colorid="0">%s</object></resources>'
        '<build><item objectid="0"/></build></model>') % (DRAFT, mesh())),
    "texture-jpeg": lambda out: standard(out, model(
        '<m:texture2d id="6" path="/3D/Textures/tex.jpg" contenttype="image/jpeg"/>'
        '<m:texture2dgroup id="7" texid="6"><m:tex2coord u="0" v="0"/></m:texture2dgroup>' + coloured_tetra(0, 7),
        ITEM, namespaces=' xmlns:m="%s"' % MAT), [("3D/Textures/tex.jpg", jpeg_bytes())]),
    "unsupported-extension-undeclared": lambda out: standard(
        out, model(TETRA_OBJECT, ITEM, namespaces=' requiredextensions="q"')),
}


def case(name, out):
    if name == "inch":
        standard(out, model(TETRA_OBJECT, ITEM, unit="inch"))
    elif name == "placed":
        # An item moves the tetrahedron; components place it twice inside a second object, which an
        # item turns about z by 90 degrees and lifts by 5.
        turn = "0 1 0 -1 0 0 0 0 1 0 0 5"
        res = TETRA_OBJECT + ('<object id="2" type="support"><components>'
                              '<component objectid="1" transform="1 0 0 0 1 0 0 0 1 20 0 0"/>'
                              '<component objectid="1"/></components></object>')
        standard(out, model(res, '<item objectid="1" transform="1 0 0 0 1 0 0 0 1 1 2 3"/>'
                                 '<item objectid="2" transform="%s"/>' % turn))
    elif name == "inch-placed":
        # In inches: the item moves the tetrahedron by 1 along x; the assembly "Pair" places it twice,
        # once moved by 2 along y.
        res = (TETRA_OBJECT.replace('type="model"', 'type="model" name="Tetra"') +
               '<object id="2" type="model" name="Pair"><components><component objectid="1"/>'
               '<component objectid="1" transform="1 0 0 0 1 0 0 0 1 0 2 0"/></components></object>')
        standard(out, model(res, '<item objectid="1" transform="1 0 0 0 1 0 0 0 1 1 0 0"/><item objectid="2"/>',
                            unit="inch"))
    elif name == "placed-at-limit":
        # The largest coordinate there is, moved along y only: it stays the largest.
        vertices = [(0, 0, 0), ("214748.3647", 0, 0), (0, 10, 0), (0, 0, 10)]
        standard(out, model('<object id="1" type="model">%s</object>' % mesh(vertices),
                            '<item objectid="1" transform="1 0 0 0 1 0 0 0 1 0 1 0"/>'))
    elif name == "rels-long":
        # Package relationships of one byte more than 64 KiB, the last one the end tag's ">".
        text = rels([("/3D/3dmodel.model", START)])
        end = "</Relationships>"
        text = text[:-len(end)] + " " * (65537 - len(text)) + end
        assert len(text) == 65537
        package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", text),
                      ("3D/3dmodel.model", model(TETRA_OBJECT, ITEM))])
    elif name == "production":
        other = model(TETRA_OBJECT, "")
        root = model("", '<item objectid="1" p:path="/3D/Objects/other.model" p:UUID="8c5f7a2e-0b1d-4c3e-9f00-1234567890ab"/>',
                     namespaces=' xmlns:p="%s" requiredextensions="p"' % PROD)
        standard(out, root, [("3D/Objects/other.model", other)])
    # --- the root model as the package relationships name it ---
    elif name == "root-not-first":
        # The first relationship whose target is a model part names the root, whatever comes before it.
        package(out, [("[Content_Types].xml", CONTENT),
                      ("_rels/.rels", rels([("/3D/ticket.tbt", "http://example.com/ticket"), ("/3D/main.model", START)])),
                      ("3D/3dmodel.model", model("", "")), ("3D/main.model", model(TETRA_OBJECT, ITEM))])
    elif name == "root-other-extension":
        # Without a model part among the targets the first relationship names the root.
        package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([("/3D/main.xml", START)])),
                      ("3D/main.xml", model(TETRA_OBJECT, ITEM))])
    elif name == "root-unrelated":
        package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([])),
                      ("3D/3dmodel.model", model(TETRA_OBJECT, ITEM))])
    elif name == "object-pid":
        # Triangle 0 has "p1" without "pid": the object's group; triangle 1 names the group itself; the
        # others have no "p1" and so no property, whatever the object's "pindex".
        faces = ['<triangle v1="0" v2="2" v3="1" p1="1"/>', '<triangle v1="0" v2="1" v3="3" pid="5" p1="0"/>',
                 '<triangle v1="0" v2="3" v3="2"/>', '<triangle v1="1" v2="2" v3="3"/>']
        vertices = "".join('<vertex x="%d" y="%d" z="%d"/>' % p for p in TETRA_VERTICES)
        obj = ('<object id="1" type="model" pid="5" pindex="1"><mesh><vertices>%s</vertices><triangles>%s'
               '</triangles></mesh></object>' % (vertices, "".join(faces)))
        standard(out, model(COLOURS + obj, ITEM, namespaces=' xmlns:m="%s"' % MAT))
    elif name == "unsupported-extension":
        standard(out, model(TETRA_OBJECT, ITEM, namespaces=' xmlns:q="urn:unknown" requiredextensions="q"'))
    # --- lenient readings: each reads, with a warning ---
    elif name in LENIENT_CASES:
        standard(out, LENIENT_CASES[name]())
    # --- hostile and damaged packages: every one must fail with a message ---
    elif name in REFUSED_CASES:
        REFUSED_CASES[name](out)
    elif name in OTHER_WRITER_CASES:
        OTHER_WRITER_CASES[name](out)
    # --- (older cases) hostile and damaged packages: every one must fail with a message ---
    elif name == "path-dotdot":
        standard(out, model("", '<item objectid="1" p:path="/3D/../../escape.model"/>',
                            namespaces=' xmlns:p="%s"' % PROD))
    elif name == "path-backslash":
        standard(out, model("", '<item objectid="1" p:path="/3D\\Objects\\x.model"/>', namespaces=' xmlns:p="%s"' % PROD))
    elif name == "path-drive":
        standard(out, model("", '<item objectid="1" p:path="C:/x.model"/>', namespaces=' xmlns:p="%s"' % PROD))
    elif name == "path-absolute":
        standard(out, model("", '<item objectid="1" p:path="//etc/x.model"/>', namespaces=' xmlns:p="%s"' % PROD))
    elif name == "rels-dotdot":
        standard(out, model(TETRA_OBJECT, ITEM), root="/../3D/3dmodel.model")
    elif name == "rels-empty":
        standard(out, model(TETRA_OBJECT, ITEM), root="")
    elif name == "binary-escape":
        standard(out, model(TETRA_OBJECT, ITEM).replace('<model ', '<model binary="../../x.bin" '))
    elif name == "dtd":
        standard(out, model(TETRA_OBJECT, ITEM, head='<!DOCTYPE model [<!ENTITY a "aaaaaaaaaa">]>'))
    elif name == "loop":
        # Two parts that name each other and themselves: each is read once.
        a = model('<object id="1" type="model">%s</object>' % mesh(),
                  '<item objectid="1"/><item objectid="1" p:path="/3D/b.model"/>', namespaces=' xmlns:p="%s"' % PROD)
        b = model("", '<item objectid="1" p:path="/3D/3dmodel.model"/><item objectid="1" p:path="/3D/b.model"/>',
                  namespaces=' xmlns:p="%s"' % PROD)
        standard(out, a, [("3D/b.model", b)])
    elif name == "id-zero":
        standard(out, model(TETRA_OBJECT.replace('id="1"', 'id="0"'), ITEM))
    elif name == "id-largest":
        standard(out, model(TETRA_OBJECT.replace('id="1"', 'id="2147483647"'), '<item objectid="2147483647"/>'))
    elif name == "id-huge":
        standard(out, model(TETRA_OBJECT.replace('id="1"', 'id="2147483648"'), ITEM))
    elif name == "id-twice":
        standard(out, model(TETRA_OBJECT + TETRA_OBJECT, ITEM))
    elif name == "coordinate-nan":
        standard(out, model('<object id="1">%s</object>' % mesh(vertices=[(0, 0, 0), ("nan", 0, 0), (0, 10, 0), (0, 0, 10)]), ITEM))
    elif name == "coordinate-text":
        standard(out, model('<object id="1">%s</object>' % mesh(vertices=[(0, 0, 0), ("ten", 0, 0), (0, 10, 0), (0, 0, 10)]), ITEM))
    elif name == "coordinate-far":
        standard(out, model('<object id="1">%s</object>' % mesh(vertices=[(0, 0, 0), (1e9, 0, 0), (0, 10, 0), (0, 0, 10)]), ITEM))
    elif name == "index-outside":
        standard(out, model('<object id="1">%s</object>' % mesh(triangles=TETRA_TRIANGLES + [(0, 1, 4)]), ITEM))
    elif name == "index-text":
        standard(out, model('<object id="1">%s</object>' % mesh(triangles=TETRA_TRIANGLES + [(0, 1, "two")]), ITEM))
    elif name in ("binary-past-end", "binary-nan", "binary-crc", "binary-missing"):
        data = b"".join(struct.pack("<3f", *p) for p in TETRA_VERTICES)
        if name == "binary-nan":
            data = struct.pack("<3f", float("nan"), 0, 0) + data[12:]
        data += b"".join(struct.pack("<3q", *f) for f in TETRA_TRIANGLES)
        count = 40 if name == "binary-past-end" else 4
        obj = ('<object id="1"><mesh><vertices binpos="0" bincount="4"/><triangles binpos="48" bincount="%d"/>'
               '</mesh></object>' % count)
        standard(out, model(obj, ITEM).replace('<model ', '<model binary="3D/3dmodel.model.bin" '),
                 [] if name == "binary-missing" else [("3D/3dmodel.model.bin", data)])
        if name == "binary-crc":
            wrong_crc(out, "3D/3dmodel.model.bin")
    elif name == "truncated":
        text = model(TETRA_OBJECT, ITEM)
        standard(out, text[:len(text) // 2])
    elif name.startswith("entry-"):
        damaged_entry(name[len("entry-"):], out)
    elif name == "missing-related":
        standard(out, model("", '<item objectid="1" p:path="/3D/Objects/gone.model"/>', namespaces=' xmlns:p="%s"' % PROD))
    elif name == "missing-root":
        package(out, [("[Content_Types].xml", CONTENT), ("_rels/.rels", rels([("/3D/3dmodel.model", START)]))])
    elif name == "components-deep":
        # Each object places the one before it, 40 levels deep.
        res = TETRA_OBJECT + "".join('<object id="%d"><components><component objectid="%d"/></components></object>'
                                     % (i, i - 1) for i in range(2, 42))
        standard(out, model(res, '<item objectid="41"/>'))
    elif name.startswith("listed="):
        # The mesh of a list file: lines "v X Y Z" (millimetre texts) and "t A B C" (index texts).
        vertices, triangles = [], []
        with open(name[len("listed="):]) as listed:
            for line in listed:
                kind, *values = line.split()
                (vertices if kind == "v" else triangles).append(values)
        object_xml = '<object id="1" type="model">%s</object>' % mesh(vertices, triangles)
        standard(out, model(object_xml, ITEM))
    elif name.startswith("unit="):
        # "unit=UNIT:X": the tetrahedron in that unit with the x of its second corner the text X.
        unit, x = name[len("unit="):].split(":")
        vertices = [(0, 0, 0), (x, 0, 0), (0, 10, 0), (0, 0, 10)]
        standard(out, model('<object id="1" type="model">%s</object>' % mesh(vertices), ITEM, unit=unit))
    elif name.startswith("materials-"):
        standard(out, model(MATERIAL_CASES[name[len("materials-"):]], ITEM, namespaces=' xmlns:m="%s"' % MAT))
    else:
        sys.exit("unknown case " + name)


if __name__ == "__main__":
    case(sys.argv[1], sys.argv[2])
