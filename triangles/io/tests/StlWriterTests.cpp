/*
 * Writes small meshes to STL files, then checks the result byte by byte, by reading it back, or
 * through the admesh program. The binary checks rest on fixed offsets: an 80-byte header, a 4-byte
 * count at 80, then records of 50 bytes from 84 on, each with a normal, three corners and a 2-byte
 * attribute. Most writer tests follow one path: a MemorySource goes to an MStlFileWriter, Write
 * fills the output and Close puts it in place under its name. Two tests near the end drive the raw
 * binary target directly, without the writer, its options or its solid info. Corners are given in
 * internal units, 10000 to the millimetre.
 */
#include "StlTestSupport.h"

#include "common/filesystem/MFile.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlFileWriter.h"
#include "triangles/io/MStlRawTriangleTargetBinaryStlFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace StlTest;

namespace
{

// Writes the source with the options and the solid info; answers Write && Close.
bool WriteFile(std::string const& path, std::shared_ptr<IStlRawTriangleSource> source,
               MStlWriteOptions const& options,
               MStlFileWriterSolidInfo const& solid = MStlFileWriterSolidInfo())
{
    MStlFileWriter writer(options);
    writer.SetFileName(path.c_str());
    writer.SetSourceToWrite(std::move(source), solid);
    bool const written = writer.Write(nullptr);
    // Close stands first so that it also runs after a failed Write; the other way round, && would
    // skip it and leave the writer to end in its destructor.
    return writer.Close() && written;
}

// The triangle count that a binary file states about itself, read from the four bytes after the
// header. It is copied with memcpy in the byte order of the machine, and the bytes must hold at
// least 84, which the callers see to beforehand.
unsigned Count(std::string const& bytes)
{
    unsigned n = 0;
    std::memcpy(&n, bytes.data() + 80, 4);
    return n;
}

// The two bytes that close a record, behind 12 floats (48 bytes). Record 1 has them at 84 + 50 +
// 48 = 182, so a file of two records must have 184 bytes. Records count from 0 and the range is
// not checked here.
unsigned short Attribute(std::string const& bytes, int record)
{
    unsigned short a = 0;
    std::memcpy(&a, bytes.data() + 84 + 50 * record + 48, 2);
    return a;
}

// Scale from internal units to millimetres, then the flags for binary, colour and one solid per
// surface.
MStlWriteOptions const millimetreBinary(1.0 / 10000.0, true, false, false);

} // namespace

TEST(StlWriter, BinaryLeavesOutCollapsedTriangles)
{
    TempFolder folder;
    std::string const path = folder.File("three.stl");
    // The middle triangle has its first two corners at one place, so two records are expected from
    // three triangles.
    auto source = std::make_shared<MemorySource>(std::vector<MStlRawTriangle>{
        Triangle({0, 0, 0, 10000, 0, 0, 0, 10000, 0}), Triangle({0, 0, 0, 0, 0, 0, 5, 5, 5}),
        Triangle({0, 0, 0, 0, 10000, 0, 0, 0, 10000})});
    ASSERT_TRUE(WriteFile(path, source, millimetreBinary));
    std::string const bytes = ReadAll(path);
    // 84 bytes before the records and 2 * 50 for them.
    ASSERT_EQ(184u, bytes.size());
    EXPECT_EQ(2u, Count(bytes));
    EXPECT_EQ(";SOLID", bytes.substr(0, 6));
    // The header text ends with a zero byte and spaces fill the rest: 6 + 1 + 73 = 80.
    EXPECT_EQ('\0', bytes[6]);
    EXPECT_EQ(std::string(73, ' '), bytes.substr(7, 73));
    EXPECT_EQ(0, Attribute(bytes, 0));
    float normal[3];
    std::memcpy(normal, bytes.data() + 84, 12);
    // The edges (1, 0, 0) and (0, 1, 0) of the first triangle give the normal (0, 0, 1).
    EXPECT_EQ(1.0f, normal[2]);
    float corner[3];
    // The second corner lies behind the normal and the first corner, 12 bytes each; its x of 10000
    // units becomes 1.0.
    std::memcpy(corner, bytes.data() + 84 + 24, 12);
    EXPECT_EQ(1.0f, corner[0]);
}

TEST(StlWriter, SliverOnOneLineGetsZeroNormal)
{
    // Three distinct corners on one line: not collapsed, so written, but its normal has no length.
    TempFolder folder;
    std::string const path = folder.File("sliver.stl");
    auto source = std::make_shared<MemorySource>(
        std::vector<MStlRawTriangle>{Triangle({0, 0, 0, 10000, 0, 0, 20000, 0, 0})});
    ASSERT_TRUE(WriteFile(path, source, millimetreBinary));
    std::string const bytes = ReadAll(path);
    ASSERT_EQ(134u, bytes.size());
    float normal[3];
    // The cross product of the edges is zero here, and dividing by its length would give NaN; the
    // comparisons with 0 below would fail on that.
    std::memcpy(normal, bytes.data() + 84, 12);
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[1]);
    EXPECT_EQ(0.0f, normal[2]);
}

TEST(StlWriter, BinaryHeaderFlagsWithoutColour)
{
    TempFolder folder;
    std::string const path = folder.File("flags.stl");
    MStlFileWriterSolidInfo solid;
    solid.support = true;
    solid.supposedSolid = true;
    ASSERT_TRUE(
        WriteFile(path, std::make_shared<MemorySource>(Cube(0, 0, 0, 10000)), millimetreBinary, solid));
    std::string const bytes = ReadAll(path);
    // The length 13 is needed because the text has a zero byte in it; without it the string would
    // end before that byte and the comparison would miss it.
    EXPECT_EQ(std::string(";ISSUP;SOLID\0", 13), bytes.substr(0, 13));
    EXPECT_EQ(std::string(67, ' '), bytes.substr(13, 67));
    EXPECT_EQ(12u, Count(bytes));
}

TEST(StlWriter, ColourHeaderAndAttributesRoundTrip)
{
    TempFolder folder;
    std::string const path = folder.File("colour.stl");
    auto triangles = Cube(0, 0, 0, 10000);
    // SetRGB takes red in the lowest byte and blue in the third.
    triangles[0].color.SetRGB(0x0000FF); // red
    triangles[1].color.SetRGB(0xFF0000); // blue
    MStlFileWriterSolidInfo solid;
    solid.material.SetRGB(0xFF102030u);
    solid.material.m_shininess = 7.5f;
    solid.supposedSolid = false;
    ASSERT_TRUE(WriteFile(path, std::make_shared<MemorySource>(triangles),
                          MStlWriteOptions(1e-4, true, true, false), solid));
    std::string const bytes = ReadAll(path);
    // Five bits for each colour, red lowest: 0xFF >> 3 = 0x1F for red, and the same value shifted
    // by 10 gives 0x7C00 for blue. The top bit marks a facet that has no colour of its own.
    EXPECT_EQ(0x001F, Attribute(bytes, 0));
    EXPECT_EQ(0x7C00, Attribute(bytes, 1));
    EXPECT_EQ(0x8000, Attribute(bytes, 2) & 0x8000); // no colour
    EXPECT_EQ("COLOR=", bytes.substr(0, 6));

    auto target = std::make_shared<RecordingTarget>();
    MStlReadResults results;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(target, path, &results))
        << results.error;
    EXPECT_TRUE(results.colorRead);
    EXPECT_EQ(solid.material.m_diffuse, results.material.m_diffuse);
    EXPECT_EQ(solid.material.m_ambient, results.material.m_ambient);
    EXPECT_EQ(7.5f, results.material.m_shininess);
    EXPECT_FALSE(results.supposedSolid);
    ASSERT_EQ(12u, target->raw.size());
    // Five bits do not bring back 0xFF: 0x1F << 3 = 0xF8, so red returns slightly darker.
    EXPECT_EQ(0xF8u, target->raw[0].color.GetValue());
    EXPECT_FALSE(target->raw[2].color.IsDefined());
    // Compared in internal units, so the reader has to undo the scale that the writer applied.
    EXPECT_EQ(triangles[7].corners[1], target->raw[7].corners[1]);
}

TEST(StlWriter, AsciiSolidPerSurfaceWritesNamedBlocks)
{
    TempFolder folder;
    std::string const path = folder.File("surfaces.stl");
    auto source = std::make_shared<MemorySource>(std::vector<MemorySource::Surface>{
        {"a", {Triangle({0, 0, 0, 10000, 0, 0, 0, 10000, 0})}},
        {"b",
         {Triangle({0, 0, 0, 0, 10000, 0, 0, 0, 10000}), Triangle({0, 0, 0, 0, 0, 10000, 10000, 0, 0})}}});
    ASSERT_TRUE(WriteFile(path, source, MStlWriteOptions(1e-4, false, false, true)));
    std::string const text = ReadAll(path);
    // Position 0 means that the file starts with this text, with six decimals in normals and eight
    // in corners.
    EXPECT_EQ(
        0u, text.find("solid a\nfacet normal 0.000000 0.000000 1.000000\nouter loop\n"
                      "vertex 0.00000000 0.00000000 0.00000000\nvertex 1.00000000 0.00000000 0.00000000\n"));
    EXPECT_NE(std::string::npos, text.find("endfacet\nendsolid a\nsolid b\nfacet"));
    // The closing line has 11 characters, so nothing may follow it.
    EXPECT_EQ(text.size() - 11, text.rfind("endsolid b\n"));

    auto target = std::make_shared<RecordingTarget>();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(target, path));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), target->surfaces);
    // The surface borders survive the round trip too: one triangle in the first block, two in the
    // second.
    EXPECT_EQ((std::vector<std::size_t>{1, 2}), target->surfaceSizes);

    // Solid per surface off: one block named after the solid.
    MStlFileWriterSolidInfo solid;
    solid.name = "whole";
    // The same path is written again, so this write also has to replace the file of the first one.
    source = std::make_shared<MemorySource>(
        std::vector<MemorySource::Surface>{{"a", {Triangle({0, 0, 0, 10000, 0, 0, 0, 10000, 0})}},
                                           {"b", {Triangle({0, 0, 0, 0, 10000, 0, 0, 0, 10000})}}});
    ASSERT_TRUE(WriteFile(path, source, MStlWriteOptions(1e-4, false, false, false), solid));
    std::string const one = ReadAll(path);
    EXPECT_EQ(0u, one.find("solid whole\n"));
    // This text would also be found inside "endsolid a", so it rules out both lines of a block for
    // the surface.
    EXPECT_EQ(std::string::npos, one.find("solid a"));
    EXPECT_EQ(one.size() - 15, one.rfind("endsolid whole\n"));
}

TEST(StlWriter, TransformationMovesCornersAndTurnsNormals)
{
    TempFolder folder;
    std::string const path = folder.File("moved.stl");
    MMTransformMatrix matrix;
    // Row by row, with the shift in the fourth column. The shift counts in millimetres of the
    // file: 5 internal units would move the corner by 0.0005 only.
    double const m[16] = {0, -1, 0, 5, 1, 0, 0, 0,
                          0, 0,  1, 0, 0, 0, 0, 1}; // quarter turn about z, then x + 5
    matrix.MakeFromDouble16(m);
    MStlFileWriter writer(MStlWriteOptions(1e-4, true, false, false));
    writer.SetFileName(path.c_str());
    writer.SetSourceToWrite(std::make_shared<MemorySource>(std::vector<MStlRawTriangle>{
                                Triangle({10000, 0, 0, 10000, 10000, 0, 10000, 0, 10000})}),
                            MStlFileWriterSolidInfo());
    writer.SetWriteTransformation(&matrix);
    ASSERT_TRUE(writer.Write(nullptr));
    ASSERT_TRUE(writer.Close());
    std::string const bytes = ReadAll(path);
    float values[12];
    std::memcpy(values, bytes.data() + 84, sizeof(values));
    // The shift must not reach the normal; values[0] would no longer be 0 if it did.
    EXPECT_NEAR(0.0, values[0], 1e-6); // normal (1, 0, 0) turns into (0, 1, 0)
    EXPECT_NEAR(1.0, values[1], 1e-6);
    EXPECT_NEAR(5.0, values[3], 1e-6); // corner (1, 0, 0) becomes (5, 1, 0)
    EXPECT_NEAR(1.0, values[4], 1e-6);
}

TEST(StlWriter, UncreatableFileFails)
{
    MStlFileWriter writer(millimetreBinary);
    writer.SetFileName("/nonexistent/folder/out.stl");
    writer.SetSourceToWrite(std::make_shared<MemorySource>(Cube(0, 0, 0, 1)), MStlFileWriterSolidInfo());
    // The path lies in a folder that does not exist. Close has to answer false as well, so that a
    // caller who looks at its answer alone still learns of the failure.
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_FALSE(writer.Close());
}

// A source whose run cannot start.
class BrokenSource : public MemorySource
{
public:
    // The cube makes sure that there is something to write, so the failure comes from the refused
    // start and not from an empty source.
    BrokenSource() : MemorySource(Cube(0, 0, 0, 1)) {}
    bool StartGeneratingTriangles(MStlRawTrianglesContext&) override { return false; }
};

TEST(StlWriter, FailedWriteLeavesExistingFileAndNoTemporary)
{
    TempFolder folder;
    std::string const path = folder.File("keep.stl");
    WriteAll(path, "previous content");
    EXPECT_FALSE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStl(
        std::make_shared<BrokenSource>(), MStlFileWriterSolidInfo(), path, millimetreBinary, nullptr));
    EXPECT_EQ("previous content", ReadAll(path));
    std::size_t files = 0;
    // A leftover temporary beside the target would make this count 2.
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(1u, files);
}

// The file a failed write opened is gone once Close answers, not only when the writer is destroyed.
TEST(StlWriter, AFailedCloseLeavesNoTemporaryWhileTheWriterLives)
{
    TempFolder folder;
    std::string const path = folder.File("keep.stl");
    WriteAll(path, "previous content");
    MStlFileWriter writer(millimetreBinary);
    writer.SetFileName(path.c_str());
    writer.SetSourceToWrite(std::make_shared<BrokenSource>(), MStlFileWriterSolidInfo());
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_FALSE(writer.Close());
    std::vector<std::string> files;
    // Listed while the writer is still in scope, so its destructor cannot have done the tidying.
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"keep.stl"}, files);
    EXPECT_EQ("previous content", ReadAll(path));
}

TEST(StlWriter, ShortWriteIsReportedAndCountNotPatched)
{
    // A Linux device that opens normally but refuses written data with a "no space" error.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    MFile full;
    ASSERT_TRUE(full.OPEN_WRITE("/dev/full"));
    MStlRawTriangleTargetBinaryStlFile target(&full);
    MStlRawTrianglesContext context;
    target.StartAddingTriangles(context);
    bool any = true;
    for (auto const& t : Cube(0, 0, 0, 10000))
        any = target.AddTriangle(t, MStlFileTriangle()) && any;
    target.StopAddingTriangles();
    full.CLOSE();
    // With buffered output the error may show in AddTriangle or not before the data is flushed, so
    // either sign of failure is enough.
    EXPECT_FALSE(any && target.IsGood());
}

TEST(StlRawTriangleTargetBinaryStlFile, WritesScaledRecordsAndCount)
{
    TempFolder folder;
    std::string const path = folder.File("raw.stl");
    auto target = std::make_shared<MStlRawTriangleTargetBinaryStlFile>(path);
    char header[80];
    std::memset(header, 'h', sizeof(header));
    // The header is 80 plain bytes without a terminating zero, and they reach the file unchanged.
    target->SetHeader(header);
    std::shared_ptr<IStlRawTriangleTarget> asTarget = target;
    std::shared_ptr<IStlRawTriangleSource> source = std::make_shared<MemorySource>(
        std::vector<MStlRawTriangle>{Triangle({15000, 0, 0, 0, 10000, 0, 0, 0, 10000}),
                                     Triangle({0, 0, 0, 0, 10000, 0, 0, 0, 10000})});
    ConvertRawTriangles(source, asTarget);
    EXPECT_TRUE(target->IsGood());
    EXPECT_EQ(2u, target->GetNumTriangles());
    // The target is still alive here, so the end of the run must already have brought the records
    // and the count to the file.
    std::string const bytes = ReadAll(path);
    ASSERT_EQ(184u, bytes.size());
    EXPECT_EQ(std::string(80, 'h'), bytes.substr(0, 80));
    EXPECT_EQ(2u, Count(bytes));
    float x = 0;
    std::memcpy(&x, bytes.data() + 84 + 12, 4);
    EXPECT_EQ(1.5f, x);
    float normal[3];
    std::memcpy(normal, bytes.data() + 84, 12);
    // The first triangle's plane has a normal with a nonzero x, so the 0 shows that this target
    // leaves the normal empty instead of computing it.
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(0, Attribute(bytes, 1));

    target->SetInch();
    // The same source and target run a second time. The new value is found in the first record
    // again, so the run starts the file over and does not append.
    ConvertRawTriangles(source, asTarget);
    std::memcpy(&x, ReadAll(path).data() + 84 + 12, 4);
    // An inch is 25.4 mm, or 254000 internal units, so x becomes about 0.059.
    EXPECT_FLOAT_EQ(15000.0f / 254000.0f, x);
}

TEST(StlRawTriangleTargetBinaryStlFile, AFileThatCannotBeCreatedRefusesEveryTriangle)
{
    MStlRawTriangleTargetBinaryStlFile target("/nonexistent/folder/raw.stl");
    target.StartAddingTriangles(MStlRawTrianglesContext());
    // A failed open shows up as a refused triangle, and the refused triangle must not be counted.
    EXPECT_FALSE(target.AddTriangle(Triangle({0, 0, 0, 10000, 0, 0, 0, 10000, 0}), MStlFileTriangle()));
    target.StopAddingTriangles();
    EXPECT_FALSE(target.IsGood());
    EXPECT_EQ(0u, target.GetNumTriangles());
}

// Our binary and ASCII exports as admesh sees them.
struct AdmeshCase
{
    char const* what;
    bool binary;
    long facets;
    double volume;
    long parts;
};

// GoogleTest finds this function by the type of its argument and uses it to show the parameter;
// without it the struct would be printed as raw bytes.
inline void PrintTo(AdmeshCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlWriterAdmesh : public ::testing::TestWithParam<AdmeshCase>
{
};

TEST_P(StlWriterAdmesh, AdmeshReadsOurFile)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    TempFolder folder;
    std::string const path = folder.File("export.stl");
    auto triangles = Cube(0, 0, 0, 100000);
    // A 5 mm cube from x = 20 mm on, clear of the 10 mm cube at the origin, so the two count as
    // separate parts. The largest x is 20 + 5 = 25, the largest z is 10 from the first cube.
    auto second = Cube(200000, 0, 0, 50000);
    triangles.insert(triangles.end(), second.begin(), second.end());
    MStlFileWriterSolidInfo solid;
    solid.name = "two_cubes";
    ASSERT_TRUE(WriteFile(path, std::make_shared<MemorySource>(triangles),
                          MStlWriteOptions(1e-4, GetParam().binary, true, false), solid));
    AdmeshFigures const figures = RunAdmesh(path);
    ASSERT_TRUE(figures.ran) << GetParam().what;
    EXPECT_EQ(GetParam().facets, figures.facets);
    EXPECT_NEAR(GetParam().volume, figures.volume, 1e-3);
    EXPECT_EQ(GetParam().parts, figures.parts);
    EXPECT_EQ(0, figures.disconnectedFacets);
    EXPECT_NEAR(25.0, figures.max[0], 1e-6);
    EXPECT_NEAR(10.0, figures.max[2], 1e-6);
}

// Both formats must give the same figures: 2 * 12 facets, and 10^3 + 5^3 = 1125 cubic millimetres.
INSTANTIATE_TEST_SUITE_P(Formats, StlWriterAdmesh,
                         ::testing::Values(AdmeshCase{"binary", true, 24, 1125.0, 2},
                                           AdmeshCase{"ascii", false, 24, 1125.0, 2}));

TEST(StlWriter, SeveralSourcesIntoOneFileAccumulateTheCount)
{
    TempFolder folder;
    std::string const path = folder.File("both.stl");
    MStlFileWriter writer(millimetreBinary);
    writer.SetFileName(path.c_str());
    writer.SetSourceToWrite(std::make_shared<MemorySource>(Cube(0, 0, 0, 10000)), MStlFileWriterSolidInfo());
    ASSERT_TRUE(writer.Write(nullptr));
    // A new source before Close continues the same file, behind the records of the first.
    writer.SetSourceToWrite(std::make_shared<MemorySource>(Cube(20000, 0, 0, 10000)),
                            MStlFileWriterSolidInfo());
    ASSERT_TRUE(writer.Write(nullptr));
    EXPECT_FALSE(std::filesystem::exists(path)); // nothing replaces the target before Close
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.Write(nullptr)); // closed for good
    std::string const bytes = ReadAll(path);
    EXPECT_EQ(24u, Count(bytes));
    // 84 + 24 * 50 = 1284 bytes: one header and one count for both sources.
    EXPECT_EQ(84u + 24u * 50u, bytes.size());
}
