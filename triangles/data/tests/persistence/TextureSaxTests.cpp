/*
 * Writes a textured box mesh through the SAX writer, as zip or XML, and checks either the file
 * itself or the mesh read back from it. The write and read callbacks built here hold a reference
 * to a mesh, which therefore has to outlive the SaxMesh::Root that carries them. The textured
 * tests start from one fixture whose values differ per axis, pixel and corner, so a mix-up shows.
 * Some tests edit the XML text between writing and reading, to provoke read errors or to leave out
 * values that the reader then has to derive.
 */
#include "MeshBuilding.h"
#include "SaxMeshSupport.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/persistence/MSaxStlBase.h"

#include "fileio/sax/MSAXError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using SaxMesh::Container;

// The lambda runs when SaxMesh writes the file, not here, so changes made to the mesh in between
// are written too. Each run uses a fresh MSaxStlBase.
SaxMesh::Root MeshWriter(MStlBase& mesh, bool structureOnly = false)
{
    SaxMesh::Root root;
    root.write = [&mesh, structureOnly](MSAXWriter& writer) {
        MSaxStlBase sax(&mesh);
        MSaxStlBase::Options options;
        options.structureOnly = structureOnly;
        sax.SetOptions(options);
        return sax.Write(writer);
    };
    return root;
}

// The lambda only registers a handler bound to the mesh; the parsed elements then fill that mesh
// through it. The handler pointer goes to the reader and no copy is kept here.
SaxMesh::Root MeshReader(MStlBase& mesh, MSaxStlBase::MReadMode mode)
{
    SaxMesh::Root root;
    root.read = [&mesh, mode](MSAXReader& reader) {
        auto* sax = new MSaxStlBase(&mesh);
        // Set before the handler is pushed, so the mode is in place before the handler sees an
        // element.
        sax->GetOptions().readMode = mode;
        reader.PushTagHandlerHelper(sax);
    };
    return root;
}

// Collects pointers to the elements inside the mesh's list nodes, so they are good only as long as
// those nodes exist. The position in the result serves as the triangle index throughout the tests.
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A box whose odd triangles carry a texture with a 3 x 2 image, placement, parameters and coordinates
// 0.01 * (6 i + k) in the order u0 v0 u1 v1 u2 v2.
struct TexturedMesh
{
    MStlBase mesh;
    // Comes from the mesh's AddTexture and is not deleted here; use it only while mesh lives.
    MStlTexture* texture;
    TexturedMesh()
    {
        MeshBuild::AddBox(mesh, 0, 0, 0, 10000, 20000, 30000);
        texture = mesh.AddTexture();
        // The ampersand and angle brackets must be escaped in XML, so the name survives only if
        // writer and reader agree on that.
        texture->SetName("wood & <grain>");
        texture->GetImage().Create(3, 2);
        // Each pixel gets its own value: (2, 1) becomes 0xFF000012, so swapped rows and columns or
        // a wrong stride would be noticed.
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x)
                texture->GetImage().SetPixel(x, y, 0xFF000000u + 16 * y + x);
        texture->SetRotation(12.5f);
        texture->SetOffset(0, 0.25f, true);
        texture->SetScale(1, 2.0f);
        texture->SetScale(0, 3.0f);
        texture->SetOffset(1, 0.125f, true);
        texture->SetKeepRatio(false);
        texture->GetImage().SetAspect(1.25f);
        texture->SetProjection(3);
        texture->SetTileImage(false);
        texture->GetParametersLabel(true)->m_template = "two words";
        MStlTextureParametersDisplacement* d = texture->GetParametersDisplacement(true);
        d->m_enabled = false;
        d->m_dispBlack = -250;
        d->m_minEdgeLength = 777;
        std::vector<MStlTriangle*> t = TrianglesOf(mesh);
        // A box has 12 triangles, so indices 1, 3, 5, 7, 9 and 11 are covered. The gaps let tests
        // detect coordinates that land on a neighbouring triangle.
        for (std::size_t i = 1; i < t.size(); i += 2)
        {
            // Added with empty coordinates first; the loop below then fills the stored entry in
            // place through the returned pointer.
            texture->AddTriangle(t[i], {}, true);
            MStlTextureCoordinatesEx* e = texture->_GetCoordinatesEx(t[i]);
            for (int k = 0; k < 3; ++k)
            {
                // For triangle 1 this gives u = 0.06, 0.08, 0.10 and v = 0.07, 0.09, 0.11. Most
                // such values have no exact binary form, so rounding on the way through a file
                // would change bits.
                e->u[k] = 0.01f * static_cast<float>(6 * i + 2 * k);
                e->v[k] = 0.01f * static_cast<float>(6 * i + 2 * k + 1);
            }
        }
    }
};

// The name goes into both the file name and the test name, so it must be unique, and GoogleTest
// allows only letters, digits and underscores in it.
struct StateCase
{
    MSaxStlBase::MReadMode mode;
    char const* name;
};

class TextureRoundTrip : public ::testing::TestWithParam<StateCase>
{
};

// Writes one zip and reads it in the given mode, then compares properties first and coordinates
// triangle by triangle, including the uncovered ones.
TEST_P(TextureRoundTrip, EveryTriangleKeepsBitIdenticalCoordinatesAndTheTextureItsProperties)
{
    TexturedMesh source;
    std::string const path = SaxMesh::TempPath(std::string("texture_") + GetParam().name + ".zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(source.mesh)));
    MStlBase back;
    SaxMesh::Root root = MeshReader(back, GetParam().mode);
    SaxMesh::ReadFile(path, root);
    ASSERT_EQ(back.GetTextures().size(), 1u);
    MStlTexture* t = back.GetTextures()[0];
    EXPECT_EQ(t->GetName(), "wood & <grain>");
    EXPECT_EQ(t->GetNumTriangles(), 6u);
    // Exact comparison is fine for these floats: 12.5, 2, 3 and 1.25 are all exactly representable
    // in binary.
    EXPECT_EQ(t->GetRotation(), 12.5f);
    EXPECT_EQ(t->GetScale(1), 2.0f);
    EXPECT_EQ(t->GetScale(0), 3.0f);
    EXPECT_EQ(t->GetOffset(0, true), source.texture->GetOffset(0, true));
    EXPECT_EQ(t->GetOffset(1, true), source.texture->GetOffset(1, true));
    // Without this the two checks above could also pass if both axes returned the same offset.
    EXPECT_NE(t->GetOffset(0, true), t->GetOffset(1, true));
    EXPECT_FALSE(t->GetKeepRatio());
    EXPECT_EQ(t->GetImage().GetAspect(), 1.25f);
    EXPECT_EQ(t->GetBitmapSize(1), source.texture->GetBitmapSize(1));
    EXPECT_EQ(t->GetProjection(), 3u);
    EXPECT_FALSE(t->GetTileImage());
    ASSERT_NE(t->GetParametersLabel(), nullptr);
    EXPECT_EQ(t->GetParametersLabel()->m_template, "two words");
    ASSERT_NE(t->GetParametersDisplacement(), nullptr);
    EXPECT_FALSE(t->GetParametersDisplacement()->m_enabled);
    EXPECT_EQ(t->GetParametersDisplacement()->m_dispBlack, -250);
    EXPECT_EQ(t->GetParametersDisplacement()->m_minEdgeLength, 777);
    ASSERT_EQ(t->GetImage().GetWidth(), 3u);
    // 18 is 16 * 1 + 2, the fixture's value for x = 2, y = 1, the last pixel of the image.
    EXPECT_EQ(t->GetImage().GetPixel(2, 1), 0xFF000000u + 18);
    std::vector<MStlTriangle*> src = TrianglesOf(source.mesh);
    bool const standard = GetParam().mode == MSaxStlBase::eReadStandard;
    // Only the standard mode is walked through triangle pointers. For the other two modes the list
    // stays empty and coordinates are looked up by index.
    std::vector<MStlTriangle*> dst = standard ? TrianglesOf(back) : std::vector<MStlTriangle*>();
    for (std::size_t i = 0; i < src.size(); ++i)
    {
        MStlTextureCoordinatesEx const* a = source.texture->_GetCoordinatesEx(src[i]);
        MStlTextureCoordinatesEx const* b = standard ? t->_GetCoordinatesEx(dst[i]) : t->_GetCoordinatesEx(i);
        // Both sides must agree on whether the triangle is covered. Stopping here on a mismatch
        // also keeps a null b out of the memcmp below.
        ASSERT_EQ(a == nullptr, b == nullptr) << i;
        // The casts limit the comparison to the MStlTextureCoordinates part of the Ex type.
        // Comparing bytes is stricter than ==, which would accept 0 and -0 as equal.
        if (a != nullptr)
            EXPECT_EQ(std::memcmp(static_cast<MStlTextureCoordinates const*>(a),
                                  static_cast<MStlTextureCoordinates const*>(b),
                                  sizeof(MStlTextureCoordinates)),
                      0)
                << i;
    }
}

// The lambda makes the cases appear by name, for example with the suffix /ondisk, instead of by
// number.
INSTANTIATE_TEST_SUITE_P(States, TextureRoundTrip,
                         ::testing::Values(StateCase{MSaxStlBase::eReadStandard, "standard"},
                                           StateCase{MSaxStlBase::eReadCompact, "compact"},
                                           StateCase{MSaxStlBase::eReadOnDisk, "ondisk"}),
                         [](auto const& info) { return std::string(info.param.name); });

// The source is switched to compact before writing, so the writer has to find the covered
// triangles without the standard triangle list; the result is read in standard mode.
TEST(TextureSax, ACompactMeshWritesItsTexturesByIndexAndTheyReadBackOnTheSameTriangles)
{
    TexturedMesh source;
    // Holds copies rather than pointers, so the expected values do not depend on what the switch
    // to compact does to the source.
    std::vector<MStlTextureCoordinates> expected;
    for (MStlTriangle* t : TrianglesOf(source.mesh))
    {
        MStlTextureCoordinatesEx const* e = source.texture->_GetCoordinatesEx(t);
        // Uncovered triangles add a default entry, so expected[i] stays aligned with triangle i.
        expected.push_back(e != nullptr ? static_cast<MStlTextureCoordinates>(*e) : MStlTextureCoordinates{});
    }
    // Must follow the loop above, which still walks the triangles by pointer.
    ASSERT_TRUE(source.mesh.GetHybrid().SwitchToCompact());
    std::string const path = SaxMesh::TempPath("texture_from_compact.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(source.mesh)));
    MStlBase back;
    SaxMesh::Root root = MeshReader(back, MSaxStlBase::eReadStandard);
    SaxMesh::ReadFile(path, root);
    ASSERT_EQ(back.GetTextures().size(), 1u);
    MStlTexture* t = back.GetTextures()[0];
    EXPECT_EQ(t->GetNumTriangles(), 6u);
    std::vector<MStlTriangle*> const dst = TrianglesOf(back);
    ASSERT_EQ(dst.size(), expected.size());
    for (std::size_t i = 0; i < dst.size(); ++i)
    {
        MStlTextureCoordinatesEx const* b = t->_GetCoordinatesEx(dst[i]);
        // Coverage must be exactly the odd indices, as the fixture set it up.
        ASSERT_EQ(b != nullptr, i % 2 == 1) << i;
        if (b != nullptr)
            EXPECT_EQ(std::memcmp(&expected[i], static_cast<MStlTextureCoordinates const*>(b),
                                  sizeof(MStlTextureCoordinates)),
                      0)
                << i;
    }
}

TEST(TextureSax, ZipBlobsHoldPixelsRowByRowAndCoordinatesPerCorner)
{
    // Importing the modules tests for them as well as for the interpreter. The skip returns before
    // any file is written.
    if (SaxMesh::Run("python3 -c 'import zipfile, struct'") != 0)
        GTEST_SKIP() << "python3 is not available";
    TexturedMesh source;
    std::string const path = SaxMesh::TempPath("texture_blobs.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(source.mesh)));
    // The script cuts each blob out of its zip entry by offset and length, then unpacks
    // little-endian 32-bit values: 4 bytes per pixel and 24 bytes, six floats, per triangle. The
    // stream writing it is a temporary, so the file is closed before Python runs.
    std::string const script = SaxMesh::TempPath("texture_blobs.py");
    // The container names each blob's entry, offset and length in the "Data" element.
    std::ofstream(script) << R"(import sys, zipfile, struct, re
z = zipfile.ZipFile(sys.argv[1])
raw = z.read('header.xml')
text = raw.decode('utf-16') if raw[:2] in (b'\xff\xfe', b'\xfe\xff') else raw.decode('utf-8')
texture = re.search(r'<Texture>(.*?)</Texture>', text, re.S).group(1)
def blob(section):
    part = re.search(r'<' + section + r'>(.*?)</' + section + r'>', texture, re.S).group(1)
    count = int(re.search(r'<Count>(\d+)</Count>', part).group(1))
    offset, length, name = re.search(r'<Data>([^<]*)</Data>', part).group(1).split()
    data = z.read(name)[int(offset):int(offset) + int(length)]
    return count, data
count, data = blob('Pixels')
print('pixels', count, *['%x' % v for v in struct.unpack('<%dI' % count, data[:4 * count])])
count, data = blob('TextureCoordinates')
values = struct.unpack('<%df' % (6 * count), data[:24 * count])
print('coords', count, *['%.2f' % v for v in values[:6]])
)";
    // Redirecting stderr puts a Python traceback into the text that a failed check prints.
    std::string const out = SaxMesh::Output("python3 " + script + " " + path + " 2>&1");
    // Row 0 comes first, then row 1 with 0x10 added. Column order would start ff000000 ff000010
    // instead.
    EXPECT_NE(out.find("pixels 6 ff000000 ff000001 ff000002 ff000010 ff000011 ff000012"), std::string::npos)
        << out;
    // Triangle 1 is the first covered one: u0 v0 u1 v1 u2 v2 = 0.06 ... 0.11.
    EXPECT_NE(out.find("coords 6 0.06 0.07 0.08 0.09 0.10 0.11"), std::string::npos) << out;
    std::remove(script.c_str());
}

TEST(TextureSax, XmlTextureChildrenComeInOrder)
{
    if (SaxMesh::Run("command -v xmllint") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    TexturedMesh source;
    std::string const path = SaxMesh::TempPath("texture_children.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(source.mesh)));
    // The names of the first texture's children, one per line, by XPath position.
    std::string const xpath = "//*[local-name()='Texture'][1]";
    // Counts the children, then asks xmllint for each name by position. Printing a name as "<Name
    // " with a trailing space lets a later search match whole names only, so "<Image " cannot hit
    // a longer tag.
    std::string const out = SaxMesh::Output(
        "n=$(xmllint --xpath \"count(" + xpath + "/*)\" " + path + "); i=1; while [ $i -le $n ]; do " +
        "printf '<%s ' $(xmllint --xpath \"name(" + xpath + "/*[$i])\" " + path + "); i=$((i+1)); done");
    std::string const expectedStart = "<id <Label <Visible <Selected <TriangleIndices ";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind(expectedStart, 0), 0u) << out;
    // A tag that is not found gives npos, the largest value, so an absent left-hand tag fails its
    // EXPECT_LT. The comparisons chain, each right-hand tag being the next left-hand one.
    auto at = [&](char const* tag) { return out.find(std::string("<") + tag + " "); };
    EXPECT_LT(at("TriangleIndices"), at("TextureCoordinates"));
    EXPECT_LT(at("TextureCoordinates"), at("Image"));
    EXPECT_LT(at("Image"), at("TextureParameters"));
    EXPECT_LT(at("TextureParameters"), at("ParametersDisplacement"));
    EXPECT_LT(at("ParametersDisplacement"), at("ParametersLabel"));
    EXPECT_EQ(at("Pixels"), std::string::npos) << "Pixels is a child of Image, not of Texture";
}

TEST(TextureSax, BulkDataCarriesItsDimensionTypeAndCount)
{
    TexturedMesh source; // six covered triangles, a 3 x 2 image
    std::string const path = SaxMesh::TempPath("texture_layout.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(source.mesh)));
    std::string const xml = SaxMesh::Slurp(path);
    // Count is in groups of Dim values: the coordinates hold 6 groups of 6 floats, 36 in all. The
    // strings match without gaps, so whitespace between these elements would fail the test.
    for (char const* layout :
         {"<TriangleIndices><Dim>1</Dim><DataType>ulong</DataType><Count>6</Count><Data>",
          "<TextureCoordinates><Dim>6</Dim><DataType>float</DataType><Count>6</Count><Data>",
          "<Pixels><Dim>1</Dim><DataType>ulong</DataType><Count>6</Count><Data>"})
        EXPECT_NE(xml.find(layout), std::string::npos) << layout;
}

TEST(TextureSax, StructureOnlyWritesNoBlobsAndAnEmptyFactoryAnEmptyElement)
{
    TexturedMesh source;
    std::string const path = SaxMesh::TempPath("texture_structure.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(source.mesh, true)));
    std::string const text = SaxMesh::Slurp(path);
    // Either spelling of an empty element is accepted, as they mean the same in XML.
    EXPECT_TRUE(text.find("<TriangleIndices/>") != std::string::npos ||
                text.find("<TriangleIndices></TriangleIndices>") != std::string::npos);
    EXPECT_EQ(text.find("<TextureCoordinates>"), std::string::npos);
    EXPECT_EQ(text.find("<Image>"), std::string::npos);

    MStlBase bare;
    MeshBuild::AddBox(bare, 0, 0, 0, 10, 10, 10);
    std::string const none = SaxMesh::TempPath("texture_none.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, none, MeshWriter(bare)));
    // The tag is searched without its closing bracket, so an empty <Textures/> would be found as
    // well.
    EXPECT_EQ(SaxMesh::Slurp(none).find("<Textures"), std::string::npos);
    // A texture without triangles is enough to bring the Textures element into the file, but the
    // element stays empty.
    bare.AddTexture();
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, none, MeshWriter(bare)));
    std::string const empty = SaxMesh::Slurp(none);
    EXPECT_TRUE(empty.find("<Textures/>") != std::string::npos ||
                empty.find("<Textures></Textures>") != std::string::npos)
        << empty.substr(0, 2000);
}

// Edits the written XML of a textured mesh and expects the read to fail with a mesh read error.
struct CorruptCase
{
    char const* from;
    char const* to;
    char const* why;
};

class TextureReadErrors : public ::testing::TestWithParam<CorruptCase>
{
};

TEST_P(TextureReadErrors, AreReadErrorsOfTheMeshReader)
{
    TexturedMesh source;
    std::string const path = SaxMesh::TempPath("texture_corrupt.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(source.mesh)));
    std::string text = SaxMesh::Slurp(path);
    // Starts at the first <Texture>, so equal text earlier in the file is not edited. If that tag
    // is absent, the search starts at npos and fails too.
    std::size_t const at = text.find(GetParam().from, text.find("<Texture>"));
    // Proves that the edit applies; otherwise an intact file would be read.
    ASSERT_NE(at, std::string::npos) << GetParam().why;
    text.replace(at, std::strlen(GetParam().from), GetParam().to);
    // The temporary stream closes at the end of the statement, so the read below sees the whole
    // edited file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    MStlBase back;
    SaxMesh::Root root = MeshReader(back, MSaxStlBase::eReadStandard);
    // Exceptions derived from MGeneric satisfy this as well.
    EXPECT_THROW(SaxMesh::ReadFile(path, root), TrevSDK::FileIO::MSAXError::MGeneric) << GetParam().why;
}

// Seven coordinate groups would need 42 floats where 36 are stored. The width is 2^32, which
// becomes 0 if cut to 32 bits. The height is 2^64 - 1, and three times that wraps to 2^64 - 3 in
// 64 bits, so a size check has to guard the multiplication itself.
INSTANTIATE_TEST_SUITE_P(
    Corruptions, TextureReadErrors,
    ::testing::Values(
        CorruptCase{"<Count>6</Count>", "<Count>600000</Count>", "more numbers than the blob holds"},
        CorruptCase{"<DataType>float</DataType><Count>6</Count>",
                    "<DataType>float</DataType><Count>7</Count>", "more coordinate groups than numbers"},
        CorruptCase{"<Width>3</Width>", "<Width>4294967296</Width>", "pixels beyond the blob"},
        CorruptCase{"<Height>2</Height>", "<Height>18446744073709551615</Height>",
                    "width x height overflows"}));
} // namespace

namespace
{
// Removes the bitmap sizes from the XML and expects the reader to choose sizes that make the total
// image area equal to the covered area in 3D.
TEST(TextureSax, FileWithoutBitmapSizesGetsSizesFromTheCoveredArea)
{
    TexturedMesh source;
    // Image triangles of some area (the fixture's corners lie on one line in the image).
    for (MStlTriangle const* x : source.texture->GetTriangles())
    {
        MStlTextureCoordinatesEx* e = source.texture->_GetCoordinatesEx(x);
        // Triangle 1 becomes (0.06, 0.07), (0.38, 0.09), (0.10, 0.31), with area 0.5 * (0.24 *
        // 0.32 - 0.04 * 0.02) = 0.038 instead of 0. Without area there would be nothing to derive
        // a scale from.
        e->u[1] += 0.3f;
        e->v[2] += 0.2f;
    }
    std::string const path = SaxMesh::TempPath("texture_nosizes.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(source.mesh)));
    std::string text = SaxMesh::Slurp(path);
    for (char const* tag : {"BitmapSizeX", "BitmapSizeY"})
    {
        std::size_t const from = text.find(std::string("<") + tag + ">");
        std::size_t const to = text.find(std::string("</") + tag + ">");
        ASSERT_NE(from, std::string::npos);
        // The 3 counts the characters "</" and ">" of the closing tag, so the whole element goes,
        // not just its value.
        text.erase(from, to + std::strlen(tag) + 3 - from);
    }
    // A scale read as 0 stays 1.
    std::size_t const scale = text.find("<Scale1>");
    // Replaces up to but not including the closing tag, which leaves <Scale1>0</Scale1>.
    text.replace(scale, text.find("</Scale1>") - scale, "<Scale1>0");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    MStlBase back;
    SaxMesh::Root root = MeshReader(back, MSaxStlBase::eReadStandard);
    SaxMesh::ReadFile(path, root);
    ASSERT_EQ(back.GetTextures().size(), 1u);
    MStlTexture* t = back.GetTextures()[0];
    EXPECT_EQ(t->GetScale(1), 1.0f);
    double image = 0.0;
    for (MStlTriangle const* x : t->GetTriangles())
    {
        MStlTextureCoordinates c;
        ASSERT_TRUE(t->GetCoordinates(x, c, false));
        // Half the cross product of two edges. The absolute value keeps triangles that are
        // mirrored in the image from cancelling others in the sum.
        image += std::fabs(0.5 * (double(c.v[2] - c.v[0]) * double(c.u[1] - c.u[0]) -
                                  double(c.u[2] - c.u[0]) * double(c.v[1] - c.v[0])));
    }
    EXPECT_NEAR(image / t->GetArea3D(), 1.0, 1e-5);
}
} // namespace
