#!/usr/bin/env python3
"""Builds hostile 3MF packages with slice stacks: python3 make_slice_3mf.py CASE OUT.3mf

Each case is written with zipfile, so the reader meets slice stacks no code of ours wrote."""
import struct
import sys
import zipfile

CORE = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
SLICE = "http://schemas.microsoft.com/3dmanufacturing/slice/2015/07"
START = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"
CONTENT = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
           '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
           '<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>'
           '</Types>')
SQUARE = ('<s:vertices><s:vertex x="0" y="0"/><s:vertex x="10" y="0"/><s:vertex x="10" y="10"/></s:vertices>'
          '<s:polygon startv="0"><s:segment v2="1"/><s:segment v2="2"/><s:segment v2="0"/></s:polygon>')
BOX = ('<mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="10" y="0" z="0"/><vertex x="0" y="10" z="0"/>'
       '<vertex x="0" y="0" z="1"/></vertices><triangles><triangle v1="0" v2="2" v3="1"/><triangle v1="0" v2="1" v3="3"/>'
       '<triangle v1="0" v2="3" v3="2"/><triangle v1="1" v2="2" v3="3"/></triangles></mesh>')


def rels(targets):
    items = "".join('<Relationship Target="%s" Id="rel%d" Type="%s"/>' % (t, i, START) for i, t in enumerate(targets))
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships '
            'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % items)


def model(stacks, stack_id=1, binary=""):
    return ('<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="%s" xmlns:s="%s" '
            'requiredextensions="s"%s><resources>%s<object id="9" type="model" s:slicestackid="%d" '
            's:meshresolution="lowres">%s</object></resources><build><item objectid="9"/></build></model>'
            % (CORE, SLICE, binary, stacks, stack_id, BOX))


def write(out, root, extra=()):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("[Content_Types].xml", CONTENT)
        z.writestr("_rels/.rels", rels(["/3D/3dmodel.model"]))
        z.writestr("3D/3dmodel.model", root)
        related = [name for name, _ in extra if name.endswith(".model")]
        if related:
            z.writestr("3D/_rels/3dmodel.model.rels", rels(["/" + n for n in related]))
        for name, data in extra:
            z.writestr(name, data)


def case(name, out):
    if name == "ztop-down":
        write(out, model('<s:slicestack id="1"><s:slice ztop="0.4">%s</s:slice><s:slice ztop="0.2">%s</s:slice>'
                         '</s:slicestack>' % (SQUARE, SQUARE)))
    elif name == "ztop-equal":
        write(out, model('<s:slicestack id="1"><s:slice ztop="0.2">%s</s:slice><s:slice ztop="0.2">%s</s:slice>'
                         '</s:slicestack>' % (SQUARE, SQUARE)))
    elif name == "sliceref-self":
        write(out, model('<s:slicestack id="1"><s:sliceref ztop="1" slicepath="/3D/3dmodel.model" slicestackid="1"/>'
                         '</s:slicestack>'))
    elif name == "sliceref-chain":
        inner = ('<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="%s" xmlns:s="%s"><resources>'
                 '<s:slicestack id="3"><s:sliceref ztop="1" slicepath="/3D/c.model" slicestackid="4"/></s:slicestack>'
                 '</resources><build/></model>' % (CORE, SLICE))
        last = ('<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="%s" xmlns:s="%s"><resources>'
                '<s:slicestack id="4"><s:slice ztop="0.2">%s</s:slice></s:slicestack></resources><build/></model>'
                % (CORE, SLICE, SQUARE))
        write(out, model('<s:slicestack id="1"><s:sliceref ztop="1" slicepath="/3D/b.model" slicestackid="3"/>'
                         '</s:slicestack>'), [("3D/b.model", inner), ("3D/c.model", last)])
    elif name == "binary-past-end":
        write(out, model('<s:slicestack id="1"><s:slice ztop="0.2"><s:polygon binpos="0" bincount="1000000"/>'
                         '</s:slice></s:slicestack>', binary=' binary="/3D/3dmodel.model.bin"'),
              [("3D/3dmodel.model.bin", struct.pack("<4f", 0, 0, 1, 1))])
    elif name == "coordinate-huge":
        write(out, model('<s:slicestack id="1"><s:slice ztop="0.2"><s:vertices><s:vertex x="1e12" y="0"/>'
                         '</s:vertices><s:polygon startv="0"/></s:slice></s:slicestack>'))
    elif name == "zbottom-and-stray-vertex":
        # A stack above the platform, and a polygon with segments to vertices its slice does not have.
        stray = ('<s:vertices><s:vertex x="0" y="0"/><s:vertex x="10" y="0"/><s:vertex x="10" y="10"/></s:vertices>'
                 '<s:polygon startv="0"><s:segment v2="1"/><s:segment v2="7"/><s:segment v2="3"/><s:segment v2="2"/></s:polygon>')
        write(out, model('<s:slicestack id="1" zbottom="1.0"><s:slice ztop="1.2">%s</s:slice>'
                         '<s:slice ztop="1.4">%s</s:slice></s:slicestack>' % (SQUARE, stray)))
    elif name == "ztop-text":
        write(out, model('<s:slicestack id="1"><s:slice ztop="high">%s</s:slice></s:slicestack>' % SQUARE))
    elif name == "coordinate-at-limit":
        # The largest coordinate there is, 2^31 - 1 internal units.
        write(out, model('<s:slicestack id="1"><s:slice ztop="0.2"><s:vertices><s:vertex x="214748.3647" y="0"/>'
                         '<s:vertex x="0" y="10"/><s:vertex x="0" y="0"/></s:vertices><s:polygon startv="0">'
                         '<s:segment v2="1"/><s:segment v2="2"/><s:segment v2="0"/></s:polygon></s:slice>'
                         '</s:slicestack>'))
    elif name == "object-colour-group":
        # An object whose "pid" names a colour group of the material extension, not base materials.
        mat = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02"
        write(out, '<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="%s" xmlns:m="%s">'
                   '<resources><m:colorgroup id="5"><m:color color="#ff0000"/></m:colorgroup>'
                   '<object id="9" type="model" pid="5" pindex="0">%s</object></resources>'
                   '<build><item objectid="9"/></build></model>' % (CORE, mat, BOX))
    else:
        sys.exit("unknown case " + name)


if __name__ == "__main__":
    case(sys.argv[1], sys.argv[2])
