// Colours, base materials and textures of meshes through packages, the texts of property values, and
// property resources that the reader must refuse.

#include "MaterialsTestSupport.h"
#include "ThreeMFTestSupport.h"
#include "am/3mf/Materials.h"
#include "testsupport/RowName.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/masks/MStlColorMasks.h"

using namespace ThreeMFTest;
using namespace Format_3MF;

namespace
{

// Checks colours, base materials and textures at three levels: the functions that turn values into
// texts and back, the XML and image parts of a written package, and the meshes read back from it.
// Written packages are opened with Python's own zip, XML and image modules, so an error shared by
// writer and reader still shows. Other packages are made by Python to hold what the reader must
// skip, replace or refuse. Colours are numbers with red in the low byte, while the package's texts
// put red first.
std::string ModelXml(std::string const& package)
{
    auto const run =
        RunPython("import sys, zipfile\n"
                  "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model').decode())\n",
                  package);
    // An ASSERT cannot stand in a function that returns a value, so after a failure the caller
    // goes on with whatever text came out.
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

} // namespace

TEST(MaterialValues, ColourTextsAndOrder)
{
    struct Row
    {
        char const* text;
        unsigned int colour;
    };
    // The text has red first and the number has it lowest: ff, 80, 00 becomes 0x0080FF. Two more
    // digits, the alpha, are dropped. A missing "#" or a digit that is not hexadecimal gives 0 and
    // no exception.
    for (Row const row : {Row{"#ff8000", 0x0080FF}, Row{"#FF8000", 0x0080FF}, Row{"#ff8000cc", 0x0080FF},
                          Row{"ff8000", 0}, Row{"#0g0000", 0}})
        EXPECT_EQ(DecodeColor(row.text), row.colour) << row.text;
    // Four, five and seven digits: here the length is wrong, and that throws.
    for (char const* bad : {"#ff80", "#ff800", "#ff8000c"})
        EXPECT_THROW(DecodeColor(bad), Exception) << bad;
    // The top byte, AB, is left out of the text, and the digits are lower case.
    EXPECT_EQ(EncodeColor(0xAB0080FFu), "#ff8000");
    EXPECT_EQ(FormatUVCoordinate(0.25f), "0.2500");
    EXPECT_EQ(FormatIDs({3, -1, 12}), "3 -1 12");

    BaseMaterialGroup materials;
    // AddValue returns the entry's position. With true an entry of the same name is reused; with
    // false a new one is appended even though "PLA" is there, which gives position 2 and three
    // entries in all.
    EXPECT_EQ(materials.AddValue({"PLA", 1}, true), 0);
    EXPECT_EQ(materials.AddValue({"PLA", 2}, true), 0) << "one name is one entry, whatever its colour";
    EXPECT_EQ(materials.AddValue({"PLA+", 2}, true), 1);
    EXPECT_EQ(materials.AddValue({"PLA", 3}, false), 2);
    EXPECT_EQ(materials.values.size(), 3u);
}

// Creating an image of another size resizes its cells, keeping those it had; the same size changes
// nothing.
TEST(MaterialValues, ImageSizeChangesWithEitherSide)
{
    Image2D image;
    image.Create(2, 2);
    image.SetPixel(1, 0, 7);
    image.Create(2, 2);
    EXPECT_EQ(image.GetPixel(1, 0), 7u);
    // The first step changes the height alone and the second the width alone, so the cells grow
    // from 4 to 6 to 9. A check of only one side would miss one of the steps.
    for (auto const [w, h] : {std::pair<std::uint64_t, std::uint64_t>{2, 3}, {3, 3}})
    {
        image.Create(w, h);
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        EXPECT_EQ(image.pixels.size(), w * h);
        EXPECT_EQ(image.pixels[1], 7u) << "a kept cell keeps its value";
    }
    // An empty part makes a 2 x 2 image the placeholder, every cell of it.
    Image2D two;
    two.Create(2, 2);
    // The 9s make a cell that Read leaves alone visible: the image already has the placeholder's
    // size, so creating it again would clear nothing.
    for (std::uint64_t y = 0; y < 2; ++y)
        for (std::uint64_t x = 0; x < 2; ++x)
            two.SetPixel(x, y, 9);
    std::string const empty = TrevTest::ScratchPath("empty.png");
    TrevTest::WriteBytes(empty, "");
    two.Read(empty, nullptr);
    EXPECT_EQ(two.pixels, (std::vector<std::uint64_t>{0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}));
}

// Follows one painted box through the package twice: first the XML as written, then the mesh as
// read. The triangles are compared by their place in the list, so the test also needs their order
// to survive the trip.
TEST(MaterialsPackage, ColoursAndTexturesRoundTrip)
{
    auto mesh = PaintedBox("grain");
    std::string const path = TrevTest::ScratchPath("painted.3mf");
    ASSERT_TRUE(WriteMeshes(path, {mesh.get()}));

    // Groups as the material extension has them: one colour group of two colours, a texture, its
    // coordinates, and one multi-property group (colour layer first) for the coloured textured triangle.
    auto const check = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
M = '{http://schemas.microsoft.com/3dmanufacturing/material/2015/02}'
C = '{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}'
z = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(z.read('3D/3dmodel.model'))
res = root.find(C + 'resources')
groups = res.findall(M + 'colorgroup')
assert len(groups) == 1, groups
assert [c.get('color') for c in groups[0]] == ['#ff0000', '#0000ff'], [c.get('color') for c in groups[0]]
tex = res.findall(M + 'texture2d')
assert [(t.get('path'), t.get('contenttype')) for t in tex] == [('/3D/Textures2D/grain.png', 'image/png')]
multi = res.findall(M + 'multiproperties')
assert len(multi) == 1
cg, tg = groups[0].get('id'), res.find(M + 'texture2dgroup').get('id')
assert multi[0].get('pids') == cg + ' ' + tg, multi[0].get('pids')
tris = root.find(C + 'resources').find(C + 'object').find(C + 'mesh').find(C + 'triangles')
pids = [t.get('pid') for t in tris]
assert pids[:6] == [cg, cg, cg, multi[0].get('id'), tg, None], pids
rels = z.read('3D/_rels/3dmodel.model.rels').decode()
assert '/3D/Textures2D/grain.png' in rels and '3dtexture' in rels, rels
assert 'Extension="png"' in z.read('[Content_Types].xml').decode()
)",
                                 path);
    // A failed Python assert ends the script with a non-zero status, and its message is in the
    // output.
    EXPECT_EQ(check.status, 0) << check.output;

    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.meshes.size(), 1u);
    MStlBase& back = *read.meshes[0];
    auto triangles = Triangles(back);
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_EQ(triangles[0]->GetColor().GetValue(), 0x0000FFu);
    EXPECT_EQ(triangles[2]->GetColor().GetValue(), 0xFF0000u);
    EXPECT_EQ(triangles[3]->GetColor().GetValue(), 0x0000FFu) << "a multi-property restores the colour";
    // An unpainted triangle must come back without a colour, not with black or some default.
    EXPECT_FALSE(triangles[5]->GetColor().IsDefined());
    ASSERT_EQ(back.GetTextures().size(), 1u) << "one read texture used by two triangles makes one";
    MStlTexture const& texture = *back.GetTextures()[0];
    // The name comes back from the part's file name, so "grain" returns with its extension.
    EXPECT_EQ(texture.GetName(), "grain.png");
    MStlTexture const& source = *mesh->GetTextures()[0];
    ASSERT_EQ(texture.GetImage().GetWidth(), 3u);
    ASSERT_EQ(texture.GetImage().GetHeight(), 2u);
    // Whole pixels are compared, alpha included. No two of the six are equal, so swapped rows or
    // columns would fail: pixel (2, 1) is 0x15205262 and pixel (0, 0) is 0x10203040.
    for (std::uint64_t y = 0; y < 2; ++y)
        for (std::uint64_t x = 0; x < 3; ++x)
            EXPECT_EQ(texture.GetImage().GetPixel(x, y), source.GetImage().GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(texture.GetNumTriangles(), 2u);
    MStlTextureCoordinates c;
    ASSERT_TRUE(texture.GetCoordinates(triangles[3], c, true));
    // 0.25 and 1.0 survive the four decimals of the written text without loss.
    EXPECT_FLOAT_EQ(c.u[0], 0.25f);
    EXPECT_FLOAT_EQ(c.v[2], 1.0f);
    EXPECT_FALSE(texture.HasTriangle(triangles[5]));
}

// Three textures whose names clash must become three parts with names that hold no path.
// Separators and leading dots give way to an underscore, and the second and third get "(2)" and
// "(3)". The script then checks size and pixels with PIL and unpacks the pictures for pngcheck.
TEST(MaterialsPackage, TexturePartsArePngsOfTheBitmaps)
{
    auto mesh = PaintedBox("../bad\\name");
    MStlTexture* second = mesh->AddTexture();
    second->SetName("../bad\\name");
    FillPicture(*second);
    // Opaque green marks the second picture, so the script can tell that "(2)" holds this bitmap
    // and not a copy of the first.
    second->GetImage().SetPixel(0, 0, 0xFF00FF00u);
    // Part names that differ in case only are one name in a package.
    MStlTexture* third = mesh->AddTexture();
    third->SetName("../BAD\\name");
    FillPicture(*third);
    std::string const path = TrevTest::ScratchPath("pictures.3mf");
    ASSERT_TRUE(WriteMeshes(path, {mesh.get()}));

    std::string const folder = TrevTest::ScratchPath("pictures");
    auto const pil = RunPython(R"(
import sys, zipfile, io
from PIL import Image
z = zipfile.ZipFile(sys.argv[1])
names = sorted(n for n in z.namelist() if n.startswith('3D/Textures2D/'))
assert names == ['3D/Textures2D/_BAD_name(3).png', '3D/Textures2D/_bad_name(2).png', '3D/Textures2D/_bad_name.png'], names
import os
os.makedirs(sys.argv[2], exist_ok=True)
for n in names:
    data = z.read(n)
    open(os.path.join(sys.argv[2], os.path.basename(n)), 'wb').write(data)
    im = Image.open(io.BytesIO(data)).convert('RGBA')
    assert im.size == (3, 2), im.size
    px = [im.getpixel((x, y)) for y in range(2) for x in range(3)]
    first = (0, 255, 0, 255) if '(2)' in n else (0x40, 0x30, 0x20, 0x10)
    assert px[0] == first, (n, px[0])
    assert px[4] == (0x40 + 0x11, 0x30 + 0x22, 0x20, 0x14), (n, px[4])
print(' '.join("'%s'" % os.path.join(sys.argv[2], os.path.basename(n)) for n in names))
)",
                               path + " " + folder);
    // This must stop the test on failure: the output is used below as the list of quoted file
    // names for pngcheck.
    ASSERT_EQ(pil.status, 0) << pil.output;
    // Reached only after the PIL checks, so a machine without pngcheck skips just the last step.
    if (TrevTest::RunTool("command -v pngcheck").status != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    auto const pngcheck = TrevTest::RunTool("pngcheck -q " + pil.output);
    EXPECT_EQ(pngcheck.status, 0) << pngcheck.output;
}

TEST(MaterialsPackage, NamespaceOnlyWithExtensionGroups)
{
    auto plain = MakeBox();
    std::string const path = TrevTest::ScratchPath("plain.3mf");
    ASSERT_TRUE(WriteMeshes(path, {plain.get()}));
    // A package without colours or textures must not mention the extension at all.
    EXPECT_EQ(ModelXml(path).find("material/2015/02"), std::string::npos);

    // A colour mask without a defined colour still gives an (empty) colour group and the namespace.
    auto masked = MakeBox();
    masked->GetColorMasks().CreateMainTriangleColorMask();
    // Writes over the plain package, so the XML read next is that of the masked box.
    ASSERT_TRUE(WriteMeshes(path, {masked.get()}));
    std::string const xml = ModelXml(path);
    EXPECT_NE(xml.find("xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\""),
              std::string::npos);
    EXPECT_NE(xml.find("<m:colorgroup id=\"2\"></m:colorgroup>"), std::string::npos) << xml;
}

// Writes the same box with and without the prefix on the attribute and looks for either spelling
// in the XML. The reader gets no matching option, so it has to accept the prefixed form by itself.
TEST(MaterialsPackage, AttributePrefixFollowsTheOption)
{
    auto mesh = PaintedBox("t");
    std::string const path = TrevTest::ScratchPath("prefixed.3mf");
    PackageWriteOptions options;
    options.unofficial.materialPrefix = true;
    ASSERT_TRUE(WriteMeshes(path, {mesh.get()}, options));
    EXPECT_NE(ModelXml(path).find("<m:color m:color=\"#0000ff\">"), std::string::npos);
    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok);
    // Not the colour searched for above: the text "#0000ff" is the blue of triangle 2, while the
    // number 0x0000FF is the red of triangle 0.
    EXPECT_EQ(Triangles(*read.meshes[0])[0]->GetColor().GetValue(), 0x0000FFu);

    auto again = PaintedBox("t");
    ASSERT_TRUE(WriteMeshes(path, {again.get()}));
    EXPECT_NE(ModelXml(path).find("<m:color color=\"#0000ff\">"), std::string::npos);
}

TEST(MaterialsPackage, EmptyOrForeignImagePartsReadAsPlaceholder)
{
    for (std::string const what : {"empty", "garbage", "huge"})
    {
        std::string const path = TrevTest::ScratchPath("image-" + what + ".3mf");
        auto const made = RunPython(R"(
import sys, zipfile, struct, zlib
what, out = sys.argv[1], sys.argv[2]
CORE = 'http://schemas.microsoft.com/3dmanufacturing/core/2015/02'
MAT = 'http://schemas.microsoft.com/3dmanufacturing/material/2015/02'
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
if what == 'empty':
    png = b''
elif what == 'garbage':
    png = b'not a picture at all'
else:  # a header promising 60000 x 60000 pixels in a few bytes
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 60000, 60000, 8, 6, 0, 0, 0)) + \
          chunk(b'IDAT', zlib.compress(b'\0' * 100)) + chunk(b'IEND', b'')
v = ''.join('<vertex x="%d" y="%d" z="%d"/>' % p for p in [(0,0,0),(10,0,0),(0,10,0),(0,0,10)])
t = ''.join('<triangle v1="%d" v2="%d" v3="%d" pid="3" p1="0" p2="1" p3="0"/>' % f
            for f in [(0,2,1),(0,1,3),(0,3,2),(1,2,3)])
model = ('<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="%s" xmlns:m="%s"><resources>'
         '<m:texture2d id="2" path="/3D/Textures2D/p.png" contenttype="image/png"/>'
         '<m:texture2dgroup id="3" texid="2"><m:tex2coord u="0" v="0"/><m:tex2coord u="1" v="1"/></m:texture2dgroup>'
         '<object id="1" type="model"><mesh><vertices>%s</vertices><triangles>%s</triangles></mesh></object>'
         '</resources><build><item objectid="1"/></build></model>') % (CORE, MAT, v, t)
with zipfile.ZipFile(out, 'w') as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>')
    z.writestr('3D/3dmodel.model', model)
    z.writestr('3D/Textures2D/p.png', png)
)",
                                    what + " " + path);
        // An ASSERT ends the whole test, not just this round, so the images after a failing one
        // are not tried.
        ASSERT_EQ(made.status, 0) << made.output;
        ReadResult read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << what;
        ASSERT_EQ(read.meshes.size(), 1u);
        ASSERT_EQ(read.meshes[0]->GetTextures().size(), 1u);
        auto const& image = read.meshes[0]->GetTextures()[0]->GetImage();
        ASSERT_EQ(image.GetWidth(), 2u) << what;
        ASSERT_EQ(image.GetHeight(), 2u);
        EXPECT_EQ(image.GetPixel(0, 0), 0u);
        EXPECT_EQ(image.GetPixel(1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(image.GetPixel(0, 1), 0xFFFFFFFFu);
        EXPECT_EQ(image.GetPixel(1, 1), 0u);
        // All four triangles of the tetrahedron name the texture's group, and a replaced picture
        // must not cost them their coordinates.
        EXPECT_EQ(read.meshes[0]->GetTextures()[0]->GetNumTriangles(), 4u);
        // Compares two truth values: the empty part must give no warning, and the other two must
        // give at least one.
        EXPECT_EQ(read.warnings.empty(), what == "empty") << what;
    }
}

TEST(MaterialsPackage, ValuesWithoutTheirAttributesAreSkippedAndOtherGroupsPaintNothing)
{
    struct Row
    {
        // Completes a case name of make_package.py after "materials-", and labels the failures.
        char const* what;
        bool coloured;
        unsigned int colour; ///< of every triangle
    };
    // A colour or multi-property without its attribute is no value: position 0 is the next one, green. Base
    // materials are read (positions checked) but paint nothing; coordinates of an unknown texture neither.
    for (Row const row :
         {Row{"colour-without-colour", true, 0x00FF00u}, Row{"multi-without-pindices", true, 0x00FF00u},
          Row{"base", false, 0}, Row{"texid-unknown", false, 0}, Row{"colour-id-largest", true, 0x00FF00u}})
    {
        ReadResult read = ReadMeshes(MakePackage(std::string("materials-") + row.what));
        ASSERT_TRUE(read.ok) << row.what << ": " << (read.errors.empty() ? "" : read.errors.front());
        // Skipping these values is silent, unlike the repairs that the reader reports.
        EXPECT_TRUE(read.warnings.empty()) << row.what;
        ASSERT_EQ(read.meshes.size(), 1u) << row.what;
        EXPECT_TRUE(read.meshes[0]->GetTextures().empty()) << row.what;
        for (MStlTriangle* triangle : Triangles(*read.meshes[0]))
        {
            EXPECT_EQ(triangle->GetColor().IsDefined(), row.coloured) << row.what;
            // The number is compared only where a colour is expected, since the other rows must
            // leave it undefined. Green is 0x00FF00 in either byte order, so these rows say
            // nothing about the order.
            if (row.coloured)
                EXPECT_EQ(triangle->GetColor().GetValue(), row.colour) << row.what;
        }
    }
}

// The group and the position are looked up separately. A triangle without a pid falls back to the
// object's group, but one without a p1 gets no colour, even if the object has a pindex. Triangle 0
// shows the first rule, triangle 1 a pid of its own, and triangle 2 the missing p1.
TEST(MaterialsPackage, ATriangleWithoutPidTakesTheObjectsGroupButNeedsItsOwnP1)
{
    ReadResult read = ReadMeshes(MakePackage("object-pid"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 1u);
    auto triangles = Triangles(*read.meshes[0]);
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0]->GetColor().GetValue(), 0x00FF00u) << "position 1 of the object's group";
    EXPECT_EQ(triangles[1]->GetColor().GetValue(), 0x0000FFu) << "position 0 of the group it names";
    EXPECT_FALSE(triangles[2]->GetColor().IsDefined()) << "no p1: not the object's pindex";
    EXPECT_FALSE(triangles[3]->GetColor().IsDefined());
}

namespace
{

struct RefusedRow
{
    std::string what;    ///< the materials case of make_package.py
    std::string message; ///< a piece of the reader's error
};

class RefusedMaterials : public ::testing::TestWithParam<RefusedRow>
{
};

} // namespace

// Looks for a piece of the first error only, so the fault of the row must be reported before any
// that follow from it. No mesh may be handed on, not even one that was finished before the fault
// was met.
TEST_P(RefusedMaterials, ReadFailsWithMessage)
{
    ReadResult read = ReadMeshes(MakePackage("materials-" + GetParam().what));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.meshes.empty());
    ASSERT_FALSE(read.errors.empty());
    EXPECT_NE(read.errors.front().find(GetParam().message), std::string::npos) << read.errors.front();
}

// Most pieces hold the offending number, so an error about another value does not pass. "p1 2 lies
// outside" stands twice because base materials have their positions checked too, although they
// paint nothing. "1 indices for 2" is a multi-property with fewer indices than its group combines.
INSTANTIATE_TEST_SUITE_P(Packages, RefusedMaterials,
                         ::testing::Values(RefusedRow{"colour-length", "#rrggbb"},
                                           RefusedRow{"value-before-group", "before any group"},
                                           RefusedRow{"p1-outside", "p1 2 lies outside"},
                                           RefusedRow{"pindex-outside", "pindex 7"},
                                           RefusedRow{"pindices-outside", "pindices entry 9"},
                                           RefusedRow{"multi-short", "1 indices for 2"},
                                           RefusedRow{"multi-of-multi", "combines multi-property group 6"},
                                           RefusedRow{"multi-of-itself", "combines multi-property group 6"},
                                           RefusedRow{"base-outside", "p1 2 lies outside"}),
                         TrevTest::RowName{});
