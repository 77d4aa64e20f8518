/*
 * Tests the STL helpers that judge a file before it is read, then the import and export built
 * around them. Inputs are either byte strings made here and written to a temporary folder, or
 * stored fixtures, and tables of cases drive the parameterised tests. Each table row carries its
 * input with the answer expected for it, so a new case usually needs a new row and no new code.
 * The agreement test runs a full circle: a fixture is imported into a recording target, compared
 * with what admesh reports, exported again in both formats and measured by admesh once more. The
 * error cases go through the same import call and look for a telling part of the message.
 */
#include "StlTestSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlFileWriter.h"
#include "triangles/io/StlFileUtilities.h"

#include <cstring>
#include <limits>
#include <map>

using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;
using TrevSDK::Triangles::IO::StlFileUtilities;

namespace
{

// Builds a file of exactly the given size: up to 80 spaces of header, the count at offset 80,
// zeros for the rest. Count and size are independent, so a header can contradict its file:
// Binary(2, 134) declares two records and has room for one, as 84 + 50 * 1 = 134.
std::string Binary(unsigned count, std::size_t size)
{
    std::string bytes(size, '\0');
    std::memset(bytes.data(), ' ', std::min<std::size_t>(80, size));
    // Below 84 bytes the four count bytes do not fit, so the count is dropped rather than written
    // past the end of the string. They are copied in the byte order of the host, which matches the
    // little-endian STL count only on a little-endian machine.
    if (size >= 84)
        std::memcpy(bytes.data() + 80, &count, 4);
    return bytes;
}

} // namespace

// One file content and the verdict expected for it; what only labels the case in test output.
struct ConsistencyCase
{
    char const* what;
    std::string bytes;
    bool consistent;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as a dump of the object's raw bytes.
inline void PrintTo(ConsistencyCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlHeaderConsistency : public ::testing::TestWithParam<ConsistencyCase>
{
};

TEST_P(StlHeaderConsistency, Verifies)
{
    TempFolder folder;
    std::string const path = folder.File("file.stl");
    WriteAll(path, GetParam().bytes);
    EXPECT_EQ(GetParam().consistent, StlFileUtilities::VerifyHeaderConsistency(path)) << GetParam().what;
}

// A binary file passes only when its size is exactly 84 + 50 * count, so one byte less or a count
// of 0 with a record behind it fails. 257 is 0x0101: a reader taking just the low byte would see 1
// and expect 134 bytes. The text cases are far shorter than 84 bytes and are decided by their
// phrases instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlHeaderConsistency,
    ::testing::Values(ConsistencyCase{"134 bytes, count 1", Binary(1, 134), true},
                      ConsistencyCase{"134 bytes, count 2", Binary(2, 134), false},
                      ConsistencyCase{"134 bytes, count 0", Binary(0, 134), false},
                      ConsistencyCase{"133 bytes, count 1", Binary(1, 133), false},
                      // A count over two bytes: 257 records.
                      ConsistencyCase{"12934 bytes, count 257", Binary(257, 84 + 50 * 257), true},
                      ConsistencyCase{"text with facet normal", "solid x\n facet normal 0 0 1\n", true},
                      ConsistencyCase{"text without the phrases", "hello world, this is no STL at all.",
                                      false}));

// A file that cannot be opened gives a plain false from both calls, not an exception.
TEST(StlFileUtilities, MissingFileIsInconsistent)
{
    EXPECT_FALSE(StlFileUtilities::VerifyHeaderConsistency("/nonexistent/file.stl"));
    EXPECT_FALSE(StlFileUtilities::IsAscii(std::string("/nonexistent/file.stl")));
}

// The result is (size - 84) / 50 with the fraction cut off towards zero. 183 leaves 99 bytes and
// so one whole record; 34 gives -50 / 50 = -1, while 35 gives -49 / 50 = 0. A negative result is
// therefore possible for files shorter than a header, but 0 does not prove that a header is there.
TEST(StlFileUtilities, NumberOfTrianglesFromFileSize)
{
    EXPECT_EQ(0, StlFileUtilities::NumberOfTrianglesFromFileSize(84));
    EXPECT_EQ(1, StlFileUtilities::NumberOfTrianglesFromFileSize(183));
    EXPECT_EQ(-1, StlFileUtilities::NumberOfTrianglesFromFileSize(34));
    EXPECT_EQ(0, StlFileUtilities::NumberOfTrianglesFromFileSize(35));
}

// The estimate has to work for text and binary alike, and a file too small for either gives 0.
TEST(StlFileUtilities, EstimateNumberOfTriangles)
{
    EXPECT_EQ(12u, StlFileUtilities::EstimateNumberOfTriangles(Fixture("cube_ascii.stl"), 5));
    EXPECT_EQ(12u, StlFileUtilities::EstimateNumberOfTriangles(Fixture("cube_admesh_binary.stl"), 5));
    EXPECT_EQ(7u, StlFileUtilities::EstimateNumberOfTriangles(Fixture("truncated_binary.stl"), 5));
    TempFolder folder;
    WriteAll(folder.File("tiny.stl"), "abc");
    EXPECT_EQ(0u, StlFileUtilities::EstimateNumberOfTriangles(folder.File("tiny.stl"), 5));
}

struct ScaleCase
{
    double extreme;
    double expected;
};

inline void PrintTo(ScaleCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, std::to_string(c.extreme));
}

class StlSuggestScaleFactor : public ::testing::TestWithParam<ScaleCase>
{
};

// Puts the same magnitude in different argument positions, with harmless 0 and 1 elsewhere, so
// that an implementation that looks at one axis or only at the maxima fails.
TEST_P(StlSuggestScaleFactor, Suggests)
{
    double const e = GetParam().extreme;
    EXPECT_DOUBLE_EQ(GetParam().expected, StlFileUtilities::SuggestScaleFactor(-e, e, 0, 1, 0, 1)) << e;
    // Whichever of the six holds the largest magnitude decides, a minimum's as well as a maximum's.
    EXPECT_DOUBLE_EQ(GetParam().expected, StlFileUtilities::SuggestScaleFactor(0, 1, -e, 1, 0, 1)) << e;
    EXPECT_DOUBLE_EQ(GetParam().expected, StlFileUtilities::SuggestScaleFactor(0, 1, 0, 1, 0, e)) << e;
}

// The factor is the largest power of ten, at most 1, that brings the extreme within 2147483647.
// 3e12 shows the steps: 0.001 still leaves 3e9, 0.0001 gives 3e8 and fits. NaN has no magnitude to
// scale and is expected to keep the factor 1.
INSTANTIATE_TEST_SUITE_P(Cases, StlSuggestScaleFactor,
                         ::testing::Values(ScaleCase{3e9, 0.1}, ScaleCase{2147483647.0, 1.0},
                                           ScaleCase{3e12, 0.0001}, ScaleCase{std::nan(""), 1.0},
                                           // Exactly at the limit after one division: 0.1 is enough.
                                           ScaleCase{21474836470.0, 0.1}, ScaleCase{1.0, 1.0},
                                           // No power of ten brings it into range: 0, not an endless loop.
                                           ScaleCase{std::numeric_limits<double>::infinity(), 0.0}));

TEST(StlFileUtilities, FindInStlFileHeader)
{
    char header[80];
    std::memset(header, ' ', sizeof(header));
    // Six characters from 74 end on byte 79, the last place where the whole key fits.
    std::memcpy(header + 74, "COLOR=", 6);
    EXPECT_EQ(header + 74, MStlBaseFileUtilities::FindInStlFileHeader(header, "COLOR="));
    std::memset(header, ' ', sizeof(header));
    // Here the header ends after the R, so the search must neither accept the partial key nor read
    // byte 80 to look for the equals sign.
    std::memcpy(header + 75, "COLOR", 5);
    EXPECT_EQ(nullptr, MStlBaseFileUtilities::FindInStlFileHeader(header, "COLOR="));
    header[10] = '\0';
    EXPECT_EQ(header + 10, MStlBaseFileUtilities::FindInStlFileHeader(header, ""));
    // The zero byte now at 10 must not end the search: the match at 75 lies behind it, so the
    // header cannot be treated as a C string.
    EXPECT_EQ(header + 75, MStlBaseFileUtilities::FindInStlFileHeader(header, "C"));
}

// The six values come as minimum and maximum per axis, x first, as the 0 to 25 extent of the two
// shells shows.
TEST(StlFileUtilities, ScanFileForExtremesOfFixtures)
{
    double const big = std::numeric_limits<double>::max();
    double v[6];
    ASSERT_TRUE(StlFileUtilities::ScanFileForExtremes(Fixture("two_shells.stl").c_str(), v[0], v[1], v[2],
                                                      v[3], v[4], v[5]));
    EXPECT_EQ((std::vector<double>{0, 25, 0, 10, 0, 10}), std::vector<double>(v, v + 6));
    ASSERT_TRUE(StlFileUtilities::ScanFileForExtremes(Fixture("cube_admesh_binary.stl").c_str(), v[0], v[1],
                                                      v[2], v[3], v[4], v[5]));
    EXPECT_EQ((std::vector<double>{0, 10, 0, 10, 0, 10}), std::vector<double>(v, v + 6));

    MFile file;
    ASSERT_TRUE(file.OPEN_READ(Fixture("cube_admesh_binary.stl").c_str()));
    // Starts from an odd offset inside the header. The scan has to find the data by itself and put
    // the caller's position back to 7 afterwards.
    file.SEEK(7, 0);
    ASSERT_TRUE(StlFileUtilities::ScanFileForExtremes(file, v[0], v[1], v[2], v[3], v[4], v[5]));
    EXPECT_EQ(10, v[5]);
    EXPECT_EQ(7, file.TELL());

    MBoundingBox3D<double> box;
    EXPECT_FALSE(StlFileUtilities::ScanFileForExtremes(box, "/nonexistent.stl"));
    ASSERT_TRUE(StlFileUtilities::ScanFileForExtremes(box, Fixture("cube_ascii.stl").c_str()));
    EXPECT_EQ(10, box.GetMax(1));
    EXPECT_EQ(0, box.GetMin(1));

    TempFolder folder;
    // No corner is still a successful scan. The extremes then keep an inverted range, minimum at
    // the largest double and maximum at its negative, so callers must check for that before using
    // them as a size.
    WriteAll(folder.File("empty.stl"), Binary(0, 84));
    ASSERT_TRUE(StlFileUtilities::ScanFileForExtremes(folder.File("empty.stl").c_str(), v[0], v[1], v[2],
                                                      v[3], v[4], v[5]));
    EXPECT_EQ(big, v[0]);
    EXPECT_EQ(-big, v[5]);
}

// The word solid at the start does not make a file text, since binary headers may begin with it
// too; a facet phrase must follow. The stream overload also has to leave the read position where
// it found it.
TEST(StlFileUtilities, IsAsciiOfBuffersAndStreams)
{
    char text[] = "SOLID X\nFACET NORMAL 0 0 1";
    EXPECT_TRUE(StlFileUtilities::IsAscii(text, sizeof(text) - 1));
    EXPECT_EQ('f', text[8]); // the buffer is lower-cased in place
    char binary[] = "solid but binary";
    EXPECT_FALSE(StlFileUtilities::IsAscii(binary, sizeof(binary) - 1));
    std::istringstream in(std::string(400, ' ') + "outer loop");
    in.seekg(5);
    EXPECT_FALSE(StlFileUtilities::IsAscii(in)); // the phrase lies past the first 300 bytes
    EXPECT_EQ(5, in.tellg());
    // A phrase that ends on the 300th byte is found; one a byte later is not.
    std::istringstream last(std::string(290, ' ') + "outer loop");
    EXPECT_TRUE(StlFileUtilities::IsAscii(last));
    std::istringstream past(std::string(291, ' ') + "outer loop");
    EXPECT_FALSE(StlFileUtilities::IsAscii(past));
}

// The fixtures as our import and admesh see them.
struct AgreementCase
{
    char const* file;
    // Number of separate parts admesh should count. It is compared with admesh's own figure, which
    // guards the fixture rather than the import.
    long parts;
};

inline void PrintTo(AgreementCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.file);
}

class StlImportAgreesWithAdmesh : public ::testing::TestWithParam<AgreementCase>
{
};

// Needs the admesh program on the path and is skipped without it, so a passing run on a machine
// lacking it says nothing about agreement.
TEST_P(StlImportAgreesWithAdmesh, SameFacetsExtentsVolumeAndOpenEdges)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = Fixture(GetParam().file);
    AdmeshFigures const figures = RunAdmesh(path);
    ASSERT_TRUE(figures.ran);
    auto target = std::make_shared<RecordingTarget>();
    MStlReadResults results;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(target, path, &results)) << results.error;
    EXPECT_EQ(GetParam().parts, figures.parts);
    ExpectAdmeshFigures(target->raw, figures);

    // Our own exports of what we read give admesh the same figures.
    for (bool binary : {true, false})
    {
        TempFolder folder;
        std::string const out = folder.File("export.stl");
        ASSERT_TRUE(MStlBaseFileUtilities::WriteStl(std::make_shared<MemorySource>(target->raw),
                                                    MStlFileWriterSolidInfo(), out,
                                                    MStlWriteOptions(1e-4, binary, true, false), nullptr));
        AdmeshFigures const again = RunAdmesh(out);
        EXPECT_EQ(figures.facets, again.facets) << binary;
        // The tolerance is a thousandth of the volume, but at least 0.001: a volume of 1000 may
        // differ by 1, one of 0.5 by 0.001. Coordinates are rounded on export, so exact equality
        // cannot be asked for.
        EXPECT_NEAR(figures.volume, again.volume, 1e-3 * std::max(1.0, figures.volume)) << binary;
        EXPECT_EQ(figures.parts, again.parts) << binary;
        EXPECT_EQ(figures.disconnectedFacets, again.disconnectedFacets) << binary;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StlImportAgreesWithAdmesh,
    ::testing::Values(AgreementCase{"cube_ascii.stl", 1}, AgreementCase{"cube_admesh_binary.stl", 1},
                      AgreementCase{"two_shells.stl", 2}, AgreementCase{"colored_binary.stl", 1},
                      AgreementCase{"open_box.stl", 1}, AgreementCase{"openscad_csg_ascii.stl", 3},
                      AgreementCase{"openscad_example002_ascii.stl", 1},
                      AgreementCase{"openscad_example004_ascii.stl", 1},
                      AgreementCase{"openscad_example004_binary.stl", 1}));

// A malformed input and a part of the error text it must produce. As empty bytes select a fixture,
// an empty file cannot be expressed as a case here.
struct ImportErrorCase
{
    char const* what;
    std::string bytes; // written to a file; empty: the fixture named in what
    char const* message;
};

inline void PrintTo(ImportErrorCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlImportErrors : public ::testing::TestWithParam<ImportErrorCase>
{
};

TEST_P(StlImportErrors, ClearErrorNoCrash)
{
    TempFolder folder;
    std::string path = folder.File("bad.stl");
    if (GetParam().bytes.empty())
        path = Fixture(GetParam().what);
    else
        WriteAll(path, GetParam().bytes);
    auto target = std::make_shared<RecordingTarget>();
    MStlReadResults results;
    EXPECT_FALSE(MStlBaseFileUtilities::ReadStlMM(target, path, &results));
    // Searches for a substring, so the message may carry more detail around the expected words.
    EXPECT_NE(std::string::npos, results.error.find(GetParam().message))
        << GetParam().what << ": " << results.error;
}

namespace
{
// Text file with one facet whose first coordinate is inserted as written. The rest is valid, so a
// refusal can only come from that number.
std::string OneFacet(char const* x)
{
    return std::string("solid s\nfacet normal 0 0 1\nouter loop\nvertex ") + x +
           " 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid s\n";
}
} // namespace

// Binary(0, 100) has 16 bytes after the count, less than one 50-byte record, and so gets past the
// length check to the missing triangles. The ascii case ends in outer loop to offer a phrase that
// marks it as text. 1e300 is a finite double and fails on range instead. The missing file case
// relies on no fixture having that name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlImportErrors,
    ::testing::Values(ImportErrorCase{"truncated_binary.stl", "", "truncated"},
                      ImportErrorCase{"malformed_facet_ascii.stl", "", "line 29: malformed facet"},
                      ImportErrorCase{"zero-facet binary", Binary(0, 84), "too short"},
                      ImportErrorCase{"zero-facet binary with a partial record", Binary(0, 100),
                                      "no triangle"},
                      ImportErrorCase{"zero-facet ascii", "solid s\nendsolid s\n outer loop", "no triangle"},
                      ImportErrorCase{"NaN corner", OneFacet("nan"), "not a finite number"},
                      ImportErrorCase{"1e300 corner", OneFacet("1e300"), "internal coordinate range"},
                      ImportErrorCase{"missing file", "", "cannot be read"}));
