// Reading STL files into meshes and writing meshes as STL files.
#include "StlMeshSupport.h"
#include "StlTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlFileWriter.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <cstring>

using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

// One fixture file to compare with admesh. It is a struct rather than a bare pointer so that
// GoogleTest finds the PrintTo below and can show the case readably, also inside the tuple that
// Combine builds.
struct MeshAgreementCase
{
    char const* file;
};

inline void PrintTo(MeshAgreementCase const& c, std::ostream* os)
{
    PrintCaseName(os, c.file);
}

// Each parameter pairs a fixture with a mesh storage. The ten fixtures and three storages below
// make 30 tests, so a failure tells which storage disagrees.
class StlMeshAgreesWithAdmesh
    : public ::testing::TestWithParam<std::tuple<MeshAgreementCase, MStlHybrid::MState>>
{
};

// admesh acts as the independent reference. The fixture is measured by it, read into a mesh and
// compared, then exported in both forms, and each export is measured by admesh again against the
// figures of the original file.
TEST_P(StlMeshAgreesWithAdmesh, ImportAndBothExports)
{
    // The shell's "command -v" gives a non-zero status when the program is not found. GTEST_SKIP
    // returns from the test, so nothing after it runs without admesh.
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    auto const& [fixture, storage] = GetParam();
    std::string const path = Fixture(fixture.file);
    AdmeshFigures const figures = RunAdmesh(path);
    ASSERT_TRUE(figures.ran);
    MStlBase mesh;
    // The storage has to be chosen while the mesh is still empty, before the read fills it.
    PutInStorage(mesh, storage);
    MStlReadResults results;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, path, &results)) << results.error;
    // Asked again after reading, because a read that quietly changed the storage would make the
    // remaining checks cover a different one. It also catches a failed PutInStorage, whose ASSERT
    // leaves just the helper and not this test.
    ASSERT_EQ(storage, mesh.GetHybrid().GetState());
    EXPECT_EQ(figures.facets, static_cast<long>(mesh.GetHybrid().GetNumTriangles()));
    // The triangles are taken through the raw-triangle source, which works in each of the three
    // storages. Facets walks the mesh's triangle nodes instead and is used in this file on
    // standard meshes.
    ExpectAdmeshFigures(StorageTriangles(mesh), figures);
    // The mesh's cached extremes, as placement reads them.
    long const lo[3] = {mesh.GetXMin(), mesh.GetYMin(), mesh.GetZMin()};
    long const hi[3] = {mesh.GetXMax(), mesh.GetYMax(), mesh.GetZMax()};
    for (int i = 0; i < 3; ++i)
    {
        // admesh reports millimetres and the mesh holds internal units, 10000 to the millimetre
        // here: an extreme of 100000 units is compared as 10.0. The tolerance of 1e-4 is one
        // internal unit.
        EXPECT_NEAR(figures.min[i], lo[i] / 10000.0, 1e-4);
        EXPECT_NEAR(figures.max[i], hi[i] / 10000.0, 1e-4);
    }
    if (storage == MStlHybrid::Standard)
    {
        EXPECT_TRUE(mesh.TestConsistency());
    }

    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary export" : "ASCII export");
        TempFolder folder;
        std::string const out = folder.File("export.stl");
        // The options are the millimetres in one internal unit, then binary, colour, and whether
        // ASCII output gets a solid for each surface.
        ASSERT_TRUE(MStlBaseFileUtilities::WriteStl(&mesh, out, MStlWriteOptions(1e-4, binary, true, false),
                                                    nullptr));
        AdmeshFigures const again = RunAdmesh(out);
        ASSERT_TRUE(again.ran);
        EXPECT_EQ(figures.facets, again.facets);
        EXPECT_EQ(figures.parts, again.parts);
        EXPECT_EQ(figures.disconnectedFacets, again.disconnectedFacets);
        EXPECT_EQ(figures.openEdges, again.openEdges);
        // The tolerance is relative for volumes above 1 and fixed below that, so tiny volumes are
        // not held to rounding noise: a volume of 1000 may differ by 1, a volume of 0.5 by 0.001.
        EXPECT_NEAR(figures.volume, again.volume, 1e-3 * std::max(1.0, figures.volume));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(figures.min[i], again.min[i], 1e-4);
            EXPECT_NEAR(figures.max[i], again.max[i], 1e-4);
        }
    }
}

// No name generator is given, so GoogleTest numbers these tests and the printed parameter is what
// identifies the fixture.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StlMeshAgreesWithAdmesh,
    ::testing::Combine(
        ::testing::Values(MeshAgreementCase{"cube_ascii.stl"}, MeshAgreementCase{"two_shells.stl"},
                          MeshAgreementCase{"open_box.stl"}, MeshAgreementCase{"colored_binary.stl"},
                          MeshAgreementCase{"cube_admesh_binary.stl"}, MeshAgreementCase{"sphere_binary.stl"},
                          MeshAgreementCase{"openscad_csg_ascii.stl"},
                          MeshAgreementCase{"openscad_example002_ascii.stl"},
                          MeshAgreementCase{"openscad_example004_ascii.stl"},
                          MeshAgreementCase{"openscad_example004_binary.stl"}),
        ::testing::ValuesIn(ReadableStorages())));

// What a round trip through a file must keep.
struct RoundTripCase
{
    // Becomes part of the test's name through the generator below, so it must be unique in the
    // list and use just letters, digits or underscores.
    char const* name;
    bool binary;
    bool color;
    bool keepsColors; // binary with colour on carries the colours; the other forms do not
};

inline void PrintTo(RoundTripCase const& c, std::ostream* os)
{
    *os << c.name;
}

class StlMeshRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// Writes a partly coloured mesh of two surfaces, reads it back into a fresh mesh and compares the
// two triangle by triangle. Where the form drops colours, the expected list is stripped of them
// first.
TEST_P(StlMeshRoundTrip, KeepsEveryTriangleAndColour)
{
    MStlBase mesh;
    // At 10000 units to the millimetre the cubes' corners fall on whole millimetres, which the
    // 32-bit floats of a binary file hold exactly. The corners can therefore be compared for
    // equality, without a tolerance.
    AddCube(mesh, nullptr, 0, 100000);
    AddCube(mesh, mesh.AddNewSurface(), 300000, 50000);
    int k = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (k % 3 != 2) // every third triangle stays uncoloured
        {
            MStlColor c;
            // Five bits per channel survive the attribute word.
            unsigned const r = (k * 5u) % 32u, g = (31u - k) % 32u, b = (k * 3u) % 32u;
            // Shifting each five-bit value up by three puts it in the top of its byte, red lowest
            // and blue highest. For k = 1 the values are r = 5, g = 30, b = 3, giving 0x18F028.
            // Green is different for each of the 24 triangles, so two swapped colours would be
            // noticed.
            c.SetRGB(r << 3 | g << 11 | b << 19);
            node->element.SetColor(c);
        }
        // Counts uncoloured triangles too; otherwise k would stop at the first one skipped and the
        // rest would stay uncoloured.
        ++k;
    });
    TempFolder folder;
    std::string const file = folder.File("round.stl");
    RoundTripCase const& c = GetParam();
    ASSERT_TRUE(MStlBaseFileUtilities::WriteStl(&mesh, file, MStlWriteOptions(1e-4, c.binary, c.color, true),
                                                nullptr));
    MStlBase again;
    MStlReadResults results;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&again, file, &results)) << results.error;
    std::vector<Facet> expected = Facets(mesh);
    std::vector<Facet> const actual = Facets(again);
    ASSERT_EQ(expected.size(), actual.size());
    // 0x80000000 is the value Facets reports for a triangle without a defined colour.
    if (!c.keepsColors)
        for (auto& f : expected)
            f.color = 0x80000000u;
    // Compares position by position, so the order of the triangles must survive as well, even when
    // the file comes back as a single surface.
    EXPECT_EQ(expected, actual);
    EXPECT_EQ(c.binary ? 1u : 2u, again.GetNumSurfaces()); // ASCII keeps one solid per surface
}

INSTANTIATE_TEST_SUITE_P(Forms, StlMeshRoundTrip,
                         ::testing::Values(RoundTripCase{"BinaryColour", true, true, true},
                                           RoundTripCase{"BinaryNoColour", false, false, false},
                                           RoundTripCase{"Ascii", false, true, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// Three target runs go into the same mesh, each checked against the totals left by the run before,
// so the order of the blocks matters.
TEST(StlMeshTarget, NamesSurfacesAppendsAndRefusesDegenerateTriangles)
{
    MStlBase mesh;
    AddCube(mesh, nullptr, 0, 1000);
    MStlRawTriangleTargetStandard target(&mesh);
    std::vector<MStlRawTriangle> triangles = Cube(5000, 0, 0, 1000);
    // Feed deals the twelve triangles out in turn, so "first" gets numbers 0, 3, 6 and 9, and each
    // name gets four. Three surfaces are expected afterwards, not four: the surface already
    // holding the first cube takes the first name.
    Feed(target, triangles, false, {"first", "second", "third"});
    ASSERT_EQ(3u, mesh.GetNumSurfaces());
    EXPECT_STREQ("first", mesh.GetSurface(0)->GetName());
    EXPECT_STREQ("second", mesh.GetSurface(1)->GetName());
    EXPECT_STREQ("third", mesh.GetSurface(2)->GetName());
    EXPECT_EQ(24u, mesh.GetNumTriangles()); // appended to the twelve already there
    // Eight corners for each of the two cubes. Triangles dealt to different surfaces still share
    // their points.
    EXPECT_EQ(16u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_TRUE(mesh.GetKeepNeighbourInfo());
    EXPECT_TRUE(mesh.TestConsistency());

    // Corners at the coordinates of existing points reuse them, and the list ends up sorted again.
    MStlRawTriangleTargetStlBase same(&mesh);
    // This cube has the coordinates of the one added at the start, so twelve triangles are added
    // and no points.
    Feed(same, Cube(0, 0, 0, 1000), true);
    EXPECT_EQ(36u, mesh.GetNumTriangles());
    EXPECT_EQ(16u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_TRUE(mesh.TestConsistency());

    MStlRawTriangleTargetStandard again(&mesh);
    MStlRawTrianglesContext context;
    again.StartAddingTriangles(context);
    // The first two corners coincide, so the triangle is refused and not counted. The next one has
    // three distinct corners and brings the total from 36 to 37.
    EXPECT_FALSE(again.AddTriangle(Triangle({0, 0, 0, 0, 0, 0, 1, 1, 1}), MStlFileTriangle()));
    EXPECT_TRUE(again.AddTriangle(Triangle({0, 0, 0, 9, 0, 0, 0, 9, 0}), MStlFileTriangle()));
    again.StopAddingTriangles();
    EXPECT_EQ(37u, mesh.GetNumTriangles());
}

// The same triangles, with a colour on the first alone, are fed twice. The colour must arrive when
// the context has colours on and be dropped when it has them off; the second triangle must be
// uncoloured both times.
TEST(StlMeshTarget, ColoursOnlyWhenTheContextAsks)
{
    std::vector<MStlRawTriangle> triangles = Cube(0, 0, 0, 1000);
    triangles[0].color.SetRGB(0x0000FF);
    for (bool withColors : {true, false})
    {
        MStlBase mesh;
        MStlRawTriangleTargetStlBase target(&mesh);
        Feed(target, triangles, withColors);
        EXPECT_EQ(&mesh, target.GetStl());
        std::vector<Facet> const facets = Facets(mesh);
        ASSERT_EQ(12u, facets.size());
        EXPECT_EQ(withColors ? 0x0000FFu : 0x80000000u, facets[0].color) << withColors;
        EXPECT_EQ(0x80000000u, facets[1].color);
    }
}

TEST(StlMeshSource, GivesEveryTriangleOfEverySurfaceInOrder)
{
    MStlBase mesh;
    mesh.AddNewSurface(); // an empty first surface is skipped
    AddCube(mesh, mesh.AddNewSurface(), 0, 1000);
    mesh.AddNewSurface();
    AddCube(mesh, mesh.AddNewSurface(), 9000, 2000);
    // ConvertRawTriangles works on the interface pointers. The pointer of the concrete type is
    // kept beside them so that what was recorded can be read afterwards.
    std::shared_ptr<IStlRawTriangleSource> source = std::make_shared<MStlRawTriangleSourceStlBase>(&mesh);
    auto recording = std::make_shared<RecordingTarget>();
    std::shared_ptr<IStlRawTriangleTarget> target = recording;
    ConvertRawTriangles(source, target);
    std::vector<Facet> const facets = Facets(mesh);
    // Fatal on a mismatch, because the loop below indexes the recorded triangles by the mesh's own
    // count.
    ASSERT_EQ(24u, recording->raw.size());
    for (std::size_t i = 0; i < facets.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(facets[i].corners[3 * c], recording->raw[i].corners[c].x);
    EXPECT_TRUE(recording->context.countKnown);
    EXPECT_EQ(24u, recording->context.numberOfTriangles);

    // Starting on an empty mesh succeeds; the end shows in the first GenerateTriangle, which
    // returns false.
    MStlBase empty;
    MStlRawTriangleSourceStandard none(&empty);
    MStlRawTrianglesContext context;
    EXPECT_TRUE(none.StartGeneratingTriangles(context));
    MStlRawTriangle raw;
    MStlFileTriangle file;
    EXPECT_FALSE(none.GenerateTriangle(raw, file));
}

// Header words of binary files read into a mesh.
struct HeaderCase
{
    char const* name;
    // Copied over the start of an 80-byte header with strlen, so it may hold no zero byte inside
    // and must not be longer than 80 characters.
    char const* header;
    bool support;
    bool supposedSolid;
    bool materialChanged;
};

class StlMeshHeader : public ::testing::TestWithParam<HeaderCase>
{
};

// Writes a real binary file, swaps its header for the case's and reads it back, so the triangle
// count and records stay valid and the header is the one thing that varies.
TEST_P(StlMeshHeader, SetsMaterialAndFlagsOfTheMesh)
{
    TempFolder folder;
    std::string const file = folder.File("header.stl");
    std::string bytes(80, ' ');
    std::memcpy(bytes.data(), GetParam().header, std::strlen(GetParam().header));
    MStlBase source;
    AddCube(source, nullptr, 0, 10000);
    {
        // The inner scope ends the writer, and Close is checked, before the file is read back and
        // rewritten below.
        MStlFileWriter writer(MStlWriteOptions(1e-4, true, false, false));
        writer.SetFileName(file.c_str());
        writer.SetStlToWrite(&source);
        ASSERT_TRUE(writer.Write(nullptr));
        ASSERT_TRUE(writer.Close());
    }
    std::string written = ReadAll(file);
    // Exactly 80 bytes are replaced by 80, which leaves the count and the records at their
    // offsets.
    written.replace(0, 80, bytes);
    WriteAll(file, written);

    MStlBase mesh;
    // Both flags start as the opposite of what is expected, so the checks pass only if the read
    // really sets them, including to false.
    mesh.GetProperties().SetIsSupposedSolid(!GetParam().supposedSolid);
    mesh.GetProperties().SetIsSupport(!GetParam().support);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, file));
    EXPECT_EQ(GetParam().support, mesh.GetProperties().GetIsSupport());
    EXPECT_EQ(GetParam().supposedSolid, mesh.GetProperties().GetIsSupposedSolid());
    EXPECT_EQ(GetParam().materialChanged, !(mesh.GetMaterial() == MStlMaterial()));
}

// A header with neither word, as in "Plain", must yield a mesh that is supposed solid and is no
// support; FACES turns solid off.
INSTANTIATE_TEST_SUITE_P(Headers, StlMeshHeader,
                         ::testing::Values(HeaderCase{"Plain", "plain", false, true, false},
                                           HeaderCase{"SupportFaces", ";ISSUP;FACES", true, false, false},
                                           HeaderCase{"Colour", "COLOR=\x10\x20\x30\xFF;SOLID", false, true,
                                                      true}),
                         [](auto const& info) { return std::string(info.param.name); });

// The file is written with colour off, and the mesh gets a material of its own before the read.
// That material must still be there afterwards rather than being reset to a default.
TEST(StlMeshHeader, AHeaderWithoutColourKeepsTheMeshMaterial)
{
    TempFolder folder;
    std::string const file = folder.File("plain.stl");
    MStlBase source;
    AddCube(source, nullptr, 0, 10000);
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&source, file, MStlWriteOptions(1e-4, true, false, false), nullptr));
    MStlBase mesh;
    MStlMaterial own;
    own.m_diffuse = 0xFF112233u;
    own.m_shininess = 7.0f;
    mesh.SetMaterial(own);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, file));
    EXPECT_TRUE(mesh.GetMaterial() == own);
}

TEST(StlMeshHeader, MillimetreReadRoundsTheUnitsPerMillimetre)
{
    TempFolder folder;
    std::string const file = folder.File("unit.stl");
    {
        MStlBase source;
        AddCube(source, nullptr, 0, 10000); // 1 mm
        ASSERT_TRUE(MStlBaseFileUtilities::WriteStlMM(&source, file));
    }
    // The units object is shared by the whole process, so the old value is saved here and put back
    // at the end; later tests rely on it.
    TrevSDK::Common::MInternalUnits& units = *TrevSDK::Common::MInternalUnits::GetInstance();
    double const before = units.GetInternalUnitsPerMm();
    ASSERT_TRUE(units.Set(10000.6));
    long largest = 0;
    {
        MStlBase mesh;
        // The result is kept and checked after the loop with EXPECT. An ASSERT here would return
        // from the test before the old units are restored.
        bool const read = MStlBaseFileUtilities::ReadStlMM(&mesh, file);
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            largest = std::max(largest, it->GetX());
        EXPECT_TRUE(read);
    }
    ASSERT_TRUE(units.Set(before));
    EXPECT_EQ(10001, largest); // 10000.6 units per millimetre read as 10001
}

TEST(StlMeshHeader, ColouredFixtureGivesItsMaterialAndAsciiLeavesTheMeshAlone)
{
    MStlBase mesh;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("colored_binary.stl")));
    EXPECT_EQ(0xFF302010u, mesh.GetMaterial().m_diffuse);
    EXPECT_TRUE(mesh.GetMaterial().GetColorIsReadFromFile());
    std::vector<Facet> const facets = Facets(mesh);
    ASSERT_EQ(12u, facets.size());
    // Five bits widen by a shift alone: 31 << 3 is 0xF8, not 0xFF.
    EXPECT_EQ(0x0000F8u, facets[0].color); // 0x001F: red
    EXPECT_EQ(0x00F800u, facets[1].color);
    EXPECT_EQ(0xF80000u, facets[2].color);
    EXPECT_EQ(0x80000000u, facets[3].color);

    // The support flag is set before the read and must survive it, since an ASCII file has no
    // binary header to take flags from. The solid's name goes to the surface.
    MStlBase ascii;
    ascii.GetProperties().SetIsSupport(true);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&ascii, Fixture("cube_ascii.stl")));
    EXPECT_TRUE(ascii.GetProperties().GetIsSupport());
    EXPECT_STREQ("cube", ascii.GetSurface(0)->GetName());
}

TEST(StlMeshReadErrors, BadFilesFailClearlyIntoAMesh)
{
    TempFolder folder;
    std::string const zero = folder.File("zero.stl");
    // Builds the shortest complete binary file: 80 header bytes and a four-byte count of zero,
    // with no records. A file without triangles counts as a failed read.
    std::string empty(84, ' ');
    std::memset(empty.data() + 80, 0, 4);
    WriteAll(zero, empty);
    for (std::string const& path : {Fixture("truncated_binary.stl"), Fixture("malformed_facet_ascii.stl"),
                                    zero, folder.File("missing.stl")})
    {
        MStlBase mesh;
        MStlReadResults results;
        EXPECT_FALSE(MStlBaseFileUtilities::ReadStlMM(&mesh, path, &results)) << path;
        EXPECT_FALSE(results.error.empty()) << path;
    }
    MStlReadResults results;
    // A null mesh is refused with false, both for reading and for writing. The casts give the null
    // pointer the mesh type that a plain nullptr lacks.
    EXPECT_FALSE(MStlBaseFileUtilities::ReadStlMM(static_cast<MStlBase*>(nullptr), zero, &results));
    EXPECT_FALSE(MStlBaseFileUtilities::WriteStlMM(static_cast<MStlBase const*>(nullptr), zero));
}

namespace
{
// Opens the writer's steps for surfaces, features and triangle colours.
class SteppingWriter : public MStlFileWriter
{
public:
    using MStlFileWriter::_GetTriangleColor;
    using MStlFileWriter::_Write;
    using MStlFileWriter::MStlFileWriter;
};

// Reads the attribute word of a record, counted from 0. Records start after 80 header bytes and a
// four-byte count, take 50 bytes each and end in the word, low byte first: record 1 has it at 84 +
// 50 + 48 = 182. The casts to unsigned char keep bytes of 0x80 and above from being sign-extended
// into the other byte. The record must exist, as nothing checks the range.
std::uint16_t Attribute(std::string const& bytes, std::size_t record)
{
    std::size_t const at = 84 + 50 * record + 48;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
} // namespace

TEST(StlMeshWriter, HeaderFlagsAndAttributeWords)
{
    MStlBase mesh;
    AddCube(mesh, nullptr, 0, 10000);
    mesh.GetProperties().SetIsSupport(true);
    mesh.GetProperties().SetIsSupposedSolid(true);
    MStlColor red;
    red.SetRGB(0x0000FF);
    mesh.GetSurface(0)->GetBeginTriangle()->element.SetColor(red);
    TempFolder folder;
    std::string const plain = folder.File("plain.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, plain, MStlWriteOptions(1e-4, true, false, false), nullptr));
    std::string const bytes = ReadAll(plain);
    ASSERT_EQ(84u + 12 * 50, bytes.size());
    // Twelve characters of flags, a zero byte and 67 spaces fill the 80 bytes. The zero is
    // appended as a char because a string literal would be cut off at it.
    EXPECT_EQ(std::string(";ISSUP;SOLID") + '\0' + std::string(67, ' '), bytes.substr(0, 80));
    // The first triangle is red, yet with colour off its word stays 0.
    EXPECT_EQ(0, Attribute(bytes, 0));

    std::string const coloured = folder.File("coloured.stl");
    ASSERT_TRUE(MStlBaseFileUtilities::WriteStlMM(&mesh, coloured));
    std::string const cbytes = ReadAll(coloured);
    EXPECT_EQ("COLOR=", cbytes.substr(0, 6));
    // Red 0xFF keeps its upper five bits, 31, in the lowest bits of the word. The next triangle
    // has no colour of its own, which the top bit marks.
    EXPECT_EQ(0x001F, Attribute(cbytes, 0));
    EXPECT_EQ(0x8000, Attribute(cbytes, 1) & 0x8000);

    // An uncoloured triangle takes the mesh's colour when it differs from the header material's.
    SteppingWriter writer(MStlWriteOptions(1e-4, true, true, false));
    writer.SetFileName(folder.File("other.stl").c_str());
    ASSERT_TRUE(writer.OpenWrite());
    MStlMaterial other;
    other.SetRGB(0xFF000000u);
    // The header is written with a material other than the mesh's before any colour is asked for,
    // because the writer's answer for an uncoloured triangle depends on that material.
    ASSERT_TRUE(writer.WriteHeader(&mesh, &other));
    MStlTriangle const& second = mesh.GetSurface(0)->GetBeginTriangle()->next->element;
    MStlColor grey;
    grey.SetValue(0x00C0C0C0u);
    EXPECT_EQ(ConvertTo16BitValue(grey), writer._GetTriangleColor(second));
    // A triangle with its own colour keeps it, whatever the header material is.
    EXPECT_EQ(0x001F, writer._GetTriangleColor(mesh.GetSurface(0)->GetBeginTriangle()->element));
    EXPECT_TRUE(writer.Close());
}

TEST(StlMeshWriter, SurfacesAndFeaturesAccumulateIntoOneFile)
{
    MStlBase mesh;
    mesh.SetName("part");
    AddCube(mesh, nullptr, 0, 10000);
    MStlSurface* second = mesh.AddNewSurface();
    second->SetName("small");
    AddCube(mesh, second, 30000, 5000);
    // A collapsed triangle is left out.
    MStlPoint* a = mesh.AddPoint(1, 1, 1, false);
    // Has the same coordinates as a, so the triangle a, b, c collapses although c lies elsewhere.
    MStlPoint* b = mesh.AddPoint(1, 1, 1, true);
    MStlPoint* c = mesh.AddPoint(2, 1, 1, false);
    mesh.AddTriangle(a, b, c, second);
    TempFolder folder;
    std::string const file = folder.File("parts.stl");
    {
        SteppingWriter writer(MStlWriteOptions(1e-4, true, false, false));
        writer.SetFileName(file.c_str());
        // The second surface holds 13 triangles, one of them collapsed, so 12 are written. The
        // main feature then adds the 24 of both cubes, and the writer's count runs on to 36 across
        // the two calls.
        ASSERT_TRUE(writer._Write(*mesh.GetSurface(1), nullptr));
        EXPECT_EQ(12u, writer.GetNumTriangles());
        ASSERT_TRUE(writer._Write(*static_cast<MStlFeature const*>(mesh.GetMainFeature()), nullptr));
        EXPECT_EQ(36u, writer.GetNumTriangles());
    } // the destructor patches the count
    // Read after the scope above has closed, since until then the count in the header is not
    // final.
    std::string const bytes = ReadAll(file);
    ASSERT_EQ(84u + 36 * 50, bytes.size());
    // Byte 80 is the lowest byte of the count, enough for a value of 36.
    EXPECT_EQ(36, static_cast<unsigned char>(bytes[80]));

    // With the last option on, each surface becomes a solid under its own name; with it off,
    // further below, the file opens with a solid named after the mesh.
    std::string const ascii = folder.File("parts_ascii.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, ascii, MStlWriteOptions(1e-4, false, false, true), nullptr));
    std::string const text = ReadAll(ascii);
    EXPECT_NE(std::string::npos, text.find("solid small\n"));
    EXPECT_NE(std::string::npos, text.find("endsolid small\n"));
    std::string const whole = folder.File("whole_ascii.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, whole, MStlWriteOptions(1e-4, false, false, false), nullptr));
    EXPECT_EQ(0u, ReadAll(whole).find("solid part\n"));
}

// The folder does not exist, so the file cannot be created, and the failure must come back as
// false.
TEST(StlMeshWriter, UnwritablePathFails)
{
    MStlBase mesh;
    AddCube(mesh, nullptr, 0, 10000);
    EXPECT_FALSE(MStlBaseFileUtilities::WriteStlMM(&mesh, "/nonexistent-folder/x/out.stl"));
}
