/*
 * Tests reading binary and ASCII STL data into a recording target. Many tests build the bytes in
 * memory and pass them to ReadText, which runs a reader over them and returns the answer, the
 * results and the filled target together; others set up the reader themselves to reach its
 * transformation or its inputs. Tables of cases cover declared against real record counts, header
 * text, placement of the part and error messages. Where admesh is installed, its verdict on odd
 * words is compared as well.
 */
#include "StlTestSupport.h"

#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlRawTriangleSourceStlFile.h"

#include <cmath>
#include <cstring>

using namespace StlTest;

namespace
{

// A binary STL image: header (padded with spaces to 80 bytes), count, and records with corners
// (i, i + 1, i + 2) + offsets and the given attribute.
std::string BinaryStl(std::string header, unsigned count, unsigned records, unsigned short attribute = 0,
                      float big = 0)
{
    // Cuts a longer header as well as padding a short one, so the count always starts at byte 80.
    header.resize(80, ' ');
    std::string bytes = header;
    // The declared count is written apart from the number of records that follow, which lets a
    // test make the two disagree.
    bytes.append(reinterpret_cast<char const*>(&count), 4);
    for (unsigned r = 0; r < records; ++r)
    {
        float values[12] = {0, 0, 1};
        // Corner c is r on every axis but its own, where it is r + 1: record 2 has (3, 2, 2), (2,
        // 3, 2) and (2, 2, 3). The value of big goes to the x of the first corner only.
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a)
                values[3 + 3 * c + a] = float(r + (c == a ? 1 : 0)) + (c == 0 && a == 0 ? big : 0.0f);
        bytes.append(reinterpret_cast<char const*>(values), sizeof(values));
        bytes.append(reinterpret_cast<char const*>(&attribute), 2);
    }
    return bytes;
}

struct ReadOutcome
{
    bool ok = false;
    MStlReadResults results;
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
};

ReadOutcome ReadText(std::string const& bytes,
                     MStlReadOptions const& options = MStlReadOptions(10000.0, false,
                                                                      MStlReadOptions::eKeepCoordinates,
                                                                      MMPoint3d<double>()))
{
    // The reader gets a plain pointer to this stream, which therefore has to live until Read is
    // done. Despite the function's name the bytes may be binary: the reader tells the formats
    // apart.
    std::istringstream in(bytes);
    MStlFileReader reader(options);
    reader.SetInputStream(&in);
    ReadOutcome outcome;
    reader.SetTarget(outcome.target);
    outcome.ok = reader.Read(nullptr);
    // Copied out because the reader ends with this function; the target lives on through the
    // shared pointer.
    outcome.results = reader.GetResults();
    return outcome;
}

} // namespace

struct BinaryCountCase
{
    char const* what;
    unsigned declared;
    unsigned records;
    bool ok;
    std::size_t triangles;
    bool mismatch;
};

// GoogleTest picks this overload by the argument's type to print a parameter. It sits in the same
// namespace as BinaryCountCase so that the lookup finds it.
inline void PrintTo(BinaryCountCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlBinaryCounts : public ::testing::TestWithParam<BinaryCountCase>
{
};

TEST_P(StlBinaryCounts, ReadsWhatTheSizeAllows)
{
    auto const& c = GetParam();
    // The header starts with "solid" like an ASCII file, so the first word alone must not decide
    // the format.
    ReadOutcome const r = ReadText(BinaryStl("solid looks like text but is binary", c.declared, c.records));
    EXPECT_EQ(c.ok, r.ok) << c.what << ": " << r.results.error;
    EXPECT_EQ(c.triangles, r.target->raw.size()) << c.what;
    EXPECT_EQ(c.mismatch, r.results.countMismatch) << c.what;
    EXPECT_EQ(c.ok, r.results.error.empty()) << c.what;
    // The target reserves room for the count it is told, so that count is never more than the bytes hold.
    if (r.target->starts > 0)
    {
        // This holds for failed reads too: of 100 declared triangles the target hears only of the
        // 12 that are there. The file refused for its length never starts the target, so the
        // condition leaves it out.
        EXPECT_TRUE(r.target->context.countKnown) << c.what;
        EXPECT_EQ(c.triangles, r.target->context.numberOfTriangles) << c.what;
    }
}

// Twelve records take 84 + 12 * 50 = 684 bytes. Declaring too many gives the 12 present and a
// failure; declaring too few gives the declared number and success, with the mismatch flagged in
// both cases. Four billion records would be 2e11 bytes, more than 32-bit arithmetic holds. With
// neither count nor records the read fails without a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlBinaryCounts,
    ::testing::Values(BinaryCountCase{"exact", 12, 12, true, 12, false},
                      BinaryCountCase{"truncated: 684 bytes declaring 100", 100, 12, false, 12, true},
                      BinaryCountCase{"truncated: 684 bytes declaring 4e9", 4000000000u, 12, false, 12, true},
                      BinaryCountCase{"fewer declared than present", 5, 12, true, 5, true},
                      BinaryCountCase{"zero declared with records behind", 0, 12, true, 0, true},
                      BinaryCountCase{"no records at all", 0, 0, false, 0, false}));

TEST(StlReader, BinaryFileShorterThanOneRecordAddsNothing)
{
    // 84 + 20 = 104 bytes are enough to be taken as a binary file but too few for a 50-byte
    // record. Nothing is declared, so finding nothing is a success and the target is still
    // started.
    std::string bytes = BinaryStl("short", 0, 0) + std::string(20, '\0');
    ReadOutcome const r = ReadText(bytes);
    EXPECT_TRUE(r.ok) << r.results.error;
    EXPECT_TRUE(r.target->raw.empty());
    EXPECT_EQ(1, r.target->starts);
    ReadOutcome const declared = ReadText(BinaryStl("short", 1, 0) + std::string(20, '\0'));
    EXPECT_FALSE(declared.ok); // one triangle declared, none there
}

TEST(StlReader, BinaryTooShortForHeaderDoesNotStartTarget)
{
    // Exactly the 84 bytes of header and count with nothing behind them are refused, before the
    // target hears of anything.
    ReadOutcome const r = ReadText(BinaryStl("tiny", 0, 0));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(0, r.target->starts);
    EXPECT_NE(std::string::npos, r.results.error.find("too short"));
}

TEST(StlReader, BinaryColourMaterialAndFlagsFromHeader)
{
    std::string header = "COLOR=";
    header += std::string("\x10\x20\x30\xFF", 4);
    header += ",MATERIAL=";
    unsigned const values[3] = {0xFF010203u, 0xFF040506u, 0xFF070809u};
    header.append(reinterpret_cast<char const*>(values), 12);
    float const shininess = 42.5f;
    header.append(reinterpret_cast<char const*>(&shininess), 4);
    header += ";ISSUP;FACES";
    header.push_back('\0');
    ReadOutcome const r = ReadText(BinaryStl(header, 2, 2, 0x001F));
    ASSERT_TRUE(r.ok) << r.results.error;
    EXPECT_TRUE(r.results.colorRead);
    EXPECT_TRUE(r.results.material.GetColorIsReadFromFile());
    // The bytes 10 20 30 FF form this word with the first byte lowest. The material's words were
    // copied in whole from host integers, so they come back as written.
    EXPECT_EQ(0xFF302010u, r.results.material.m_diffuse);
    EXPECT_EQ(0xFF010203u, r.results.material.m_ambient);
    EXPECT_EQ(0xFF040506u, r.results.material.m_specular);
    EXPECT_EQ(0xFF070809u, r.results.material.m_emissive);
    EXPECT_EQ(42.5f, r.results.material.m_shininess);
    EXPECT_TRUE(r.results.support);
    EXPECT_FALSE(r.results.supposedSolid);
    EXPECT_TRUE(r.target->context.withColors);
    ASSERT_EQ(2u, r.target->raw.size());
    EXPECT_EQ(0xF8u, r.target->raw[0].color.GetValue()); // red 0x1F << 3, defined
    ASSERT_EQ(1u, r.target->surfaces.size());
}

TEST(StlReader, BinaryHeaderWithoutColourKeepsDefaults)
{
    // Without a colour key in the header the attribute 0x8000 is not taken for a colour, and the
    // triangle's colour stays undefined.
    ReadOutcome const r = ReadText(BinaryStl(";SOLID", 1, 1, 0x8000));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.results.colorRead);
    EXPECT_FALSE(r.target->context.withColors);
    EXPECT_TRUE(r.results.supposedSolid);
    EXPECT_FALSE(r.results.support);
    EXPECT_FALSE(r.target->raw[0].color.IsDefined());
    // "COLOR=" at position 75 does not fit with its key; found at 74 it does.
    EXPECT_FALSE(ReadText(BinaryStl(std::string(75, ' ') + "COLOR=", 1, 1)).results.colorRead);
    // 74 + 6 = 80, so the key just fits. After 75 spaces the header is cut to 80 bytes and the key
    // loses its last character.
    EXPECT_TRUE(ReadText(BinaryStl(std::string(74, ' ') + "COLOR=", 1, 1)).results.colorRead);
}

// What the header's text says beyond its first "COLOR=" and ",MATERIAL=": each row is one 80-byte header.
struct BinaryHeaderCase
{
    char const* what;
    std::string header;
    bool colorRead;
    unsigned diffuse; // read when colorRead
    bool ambientRead; // ambient taken from the header (else the default material's)
    bool support;
    bool supposedSolid;
};

inline void PrintTo(BinaryHeaderCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlBinaryHeaderText : public ::testing::TestWithParam<BinaryHeaderCase>
{
};

TEST_P(StlBinaryHeaderText, ReadsWhatTheHeaderSays)
{
    BinaryHeaderCase const& c = GetParam();
    ReadOutcome const r = ReadText(BinaryStl(c.header, 1, 1));
    ASSERT_TRUE(r.ok) << r.results.error;
    EXPECT_EQ(c.colorRead, r.results.colorRead);
    if (c.colorRead)
        EXPECT_EQ(c.diffuse, r.results.material.m_diffuse);
    // Ambient counts as read when it differs from that of a default material, so a row must not
    // put the default value in its header.
    EXPECT_EQ(c.ambientRead, r.results.material.m_ambient != MStlMaterial().m_ambient);
    EXPECT_EQ(c.support, r.results.support);
    EXPECT_EQ(c.supposedSolid, r.results.supposedSolid);
}

// The explicit length in the first row keeps the zero byte and the words after it; without it the
// string would end there. The second row's literal is split before "COLOR=" because C is a hex
// digit and would be drawn into the escape in front of it. That row expects supposedSolid without
// any flag in the text, as the default.
INSTANTIATE_TEST_SUITE_P(
    Headers, StlBinaryHeaderText,
    ::testing::Values(
        // The text ends at its first zero byte: the words behind it are padding, not flags.
        BinaryHeaderCase{"words after a zero byte", std::string(";SOLID\0;FACES;ISSUP", 20), false, 0, false,
                         false, true},
        // ",MATERIAL=" is looked for from the colour value on, so one in front of "COLOR=" is text.
        BinaryHeaderCase{
            "material key before the colour",
            std::string(",MATERIAL=\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20"
                        "COLOR=\x01\x02\x03\x04",
                        36),
            true, 0x04030201u, false, false, true}));

TEST(StlReader, BinaryScalesCornersIntoInternalUnits)
{
    ReadOutcome const r = ReadText(BinaryStl("", 3, 3));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(3u, r.target->raw.size());
    // Record 2 starts at (3, 2, 2) in the file, here times the scale of 10000; the file triangle
    // beside it keeps the unscaled 3.
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(30000, 20000, 20000), r.target->raw[2].corners[0]);
    EXPECT_EQ(3.0, r.target->file[2].corners[0].x);
}

TEST(StlReader, BinaryNanRecordIsAnErrorAndLaterRecordsStayAligned)
{
    std::string bytes = BinaryStl("", 3, 3);
    float const nan = std::nanf("");
    std::memcpy(&bytes[84 + 50 + 12], &nan, 4); // corner 1 x of record 1
    ReadOutcome const r = ReadText(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(std::string::npos, r.results.error.find("triangle 1")) << r.results.error;
    // The bad record is left out and the next one takes its place: index 1 now holds record 2,
    // whose x of 3 gives 30000. A reader that lost its 50-byte step would find other bytes there.
    ASSERT_EQ(2u, r.target->raw.size());
    EXPECT_EQ(30000, r.target->raw[1].corners[0].x);
}

TEST(StlReader, CoordinateOutsideInternalRange)
{
    // 1e15 at scale 10000 is 1e19, above the 9.22e18 of a 64-bit integer. Centred, the part
    // reaches from about -5e14 to 5e14, or 5e18 when scaled, which fits.
    std::string const bytes = BinaryStl("", 1, 1, 0, 1e15f);
    // Mode 0: nothing is scanned; the corner does not fit and the read fails.
    ReadOutcome const keep = ReadText(bytes);
    EXPECT_FALSE(keep.ok);
    EXPECT_TRUE(keep.results.overflow);
    EXPECT_NE(std::string::npos, keep.results.error.find("internal coordinate range")) << keep.results.error;
    // Mode 2: the part is centred and fits.
    ReadOutcome const centred = ReadText(
        bytes, MStlReadOptions(10000.0, false, MStlReadOptions::eCenterWhenOverflow, MMPoint3d<double>()));
    EXPECT_TRUE(centred.ok) << centred.results.error;
    EXPECT_FALSE(centred.results.overflow);
    EXPECT_TRUE(centred.target->context.box.valid);
}

TEST(StlReader, CentreModeMovesBoxCentreToPoint)
{
    std::string const text =
        "solid s\n"
        "facet normal 0 0 1 outer loop vertex 10 10 0 vertex 20 30 5 vertex 10 30 0 endloop "
        "endfacet\nendsolid s\n";
    std::istringstream in(text);
    MStlFileReader reader(MStlReadOptions(1.0, false, MStlReadOptions::eCenterAtPoint, MMPoint3d<double>()));
    reader.SetInputStream(&in);
    auto target = std::make_shared<RecordingTarget>();
    reader.SetTarget(target);
    ASSERT_TRUE(reader.Read(nullptr));
    MStlReadTransformation const* t = reader.GetReadTransformation();
    ASSERT_NE(nullptr, t);
    // The box from (10, 10, 0) to (20, 30, 5) has its centre at (15, 20, 2.5); the offset is the
    // wanted point, here the origin, minus that centre.
    EXPECT_EQ(MMPoint3d<double>(-15, -20, -2.5), t->offset);
    ASSERT_EQ(1u, target->raw.size());
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(-5, -10, -3), target->raw[0].corners[0]); // -2.5 rounds away from 0
    EXPECT_TRUE(target->context.box.valid);
    EXPECT_EQ(-5, target->context.box.min[0]);
    EXPECT_EQ(10, target->context.box.max[1]);
}

// The placement modes on a part whose box runs from (10, 10, 0) to (20, 30, 5), read at scale 1.
struct PlacementCase
{
    char const* what;
    MStlReadOptions options;
    MMPoint3d<double> offset;
    bool boxValid;
    // Also expected as the minimum of the box in x and y, since the part's first vertex is its
    // lowest corner.
    MMPoint3dIntegerTypes<long> firstCorner;
};

inline void PrintTo(PlacementCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(StlPlacement, OffsetBoxAndCorners)
{
    PlacementCase const& c = GetParam();
    std::istringstream in(
        "solid s\n"
        "facet normal 0 0 1 outer loop vertex 10 10 0 vertex 20 30 5 vertex 10 30 0 endloop "
        "endfacet\nendsolid s\n");
    MStlFileReader reader(c.options);
    reader.SetInputStream(&in);
    auto target = std::make_shared<RecordingTarget>();
    reader.SetTarget(target);
    ASSERT_TRUE(reader.Read(nullptr)) << reader.GetResults().error;
    ASSERT_NE(nullptr, reader.GetReadTransformation());
    EXPECT_EQ(c.offset, reader.GetReadTransformation()->offset);
    EXPECT_EQ(c.boxValid, target->context.box.valid);
    if (c.boxValid)
    {
        EXPECT_EQ(c.firstCorner.x, target->context.box.min[0]);
        EXPECT_EQ(c.firstCorner.y, target->context.box.min[1]);
    }
    ASSERT_EQ(1u, target->raw.size());
    EXPECT_EQ(c.firstCorner, target->raw[0].corners[0]);
}

// In the first row (1, 2, 3) - (15, 20, 2.5) = (-14, -18, 0.5), so the first vertex lands at (-4,
// -8, 0.5) and rounds to (-4, -8, 1). In the other rows the offset stays zero. The box is valid
// where the extremes were scanned, which only the last row does without.
INSTANTIATE_TEST_SUITE_P(
    Modes, StlPlacement,
    ::testing::Values(
        PlacementCase{
            "centre at a point",
            MStlReadOptions(1.0, false, MStlReadOptions::eCenterAtPoint, MMPoint3d<double>(1, 2, 3)),
            MMPoint3d<double>(-14, -18, 0.5), true, MMPoint3dIntegerTypes<long>(-4, -8, 1)},
        // Mode 2 moves only a part that would not fit; this one fits and keeps its coordinates.
        PlacementCase{
            "centre when overflowing, fitting part",
            MStlReadOptions(1.0, false, MStlReadOptions::eCenterWhenOverflow, MMPoint3d<double>(1, 2, 3)),
            MMPoint3d<double>(), true, MMPoint3dIntegerTypes<long>(10, 10, 0)},
        // A mode outside the three keeps the coordinates; the scan flag still scans the extremes.
        PlacementCase{"other mode with scan",
                      MStlReadOptions(1.0, true, static_cast<MStlReadOptions::MPosition>(3),
                                      MMPoint3d<double>(1, 2, 3)),
                      MMPoint3d<double>(), true, MMPoint3dIntegerTypes<long>(10, 10, 0)},
        PlacementCase{"other mode without scan",
                      MStlReadOptions(1.0, false, static_cast<MStlReadOptions::MPosition>(3),
                                      MMPoint3d<double>(1, 2, 3)),
                      MMPoint3d<double>(), false, MMPoint3dIntegerTypes<long>(10, 10, 0)}));

TEST(StlReader, AsciiEstimateIsOneTrianglePer206Bytes)
{
    MStlReadOptions const options(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
    // 411 / 206 is just under 2 and is cut down to 1; one byte more gives exactly 2. The estimate
    // goes by length and not by content, as the blanks show.
    std::istringstream one(std::string(411, ' '));
    EXPECT_EQ(1u, MStlRawTriangleSourceAsciiStlStream(&one, options).GetNumberOfTrianglesEstimate());
    std::istringstream two(std::string(412, ' '));
    EXPECT_EQ(2u, MStlRawTriangleSourceAsciiStlStream(&two, options).GetNumberOfTrianglesEstimate());
}

TEST(StlReader, ReadTransformationRoundsHalvesAwayFromZero)
{
    MStlReadTransformation t;
    t.scale = 10;
    MMPoint3dIntegerTypes<long> out;
    EXPECT_TRUE(t.Transform(MMPoint3d<double>(0.25, -0.25, 0.24), out));
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(3, -3, 2), out);
    // A value out of range answers false and is clamped to the largest long; one that is not a
    // number answers false and gives 0. The output is written in both cases, so only the answer
    // tells that it is not a true position.
    EXPECT_FALSE(t.Transform(MMPoint3d<double>(1e18, 0, 0), out));
    EXPECT_EQ(std::numeric_limits<long>::max(), out.x);
    EXPECT_FALSE(t.Transform(MMPoint3d<double>(std::nan(""), 0, 0), out));
    EXPECT_EQ(0, out.x);

    // The offset is added before scaling, on every form of the transformation.
    t.offset = MMPoint3d<double>(1, 2, -3);
    // (0.25 + 1) * 10 = 12.5 becomes 13, (-0.25 + 2) * 10 = 17.5 becomes 18 and (0.24 - 3) * 10 =
    // -27.6 becomes -28. Scaling first would give 3.5, -0.5 and -0.6 before rounding.
    EXPECT_TRUE(t.Transform(MMPoint3d<double>(0.25, -0.25, 0.24), out));
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(13, 18, -28), out);
    EXPECT_EQ(13, t.TransformCoordinate(0.25, 0));
    EXPECT_EQ(18, t.TransformCoordinate(-0.25, 1));
    EXPECT_DOUBLE_EQ(-27.6, t._TransformCoordinate(0.24, 2));
    MMPoint3d<double> unrounded;
    t._Transform(MMPoint3d<double>(0.25, -0.25, 0.24), unrounded);
    EXPECT_DOUBLE_EQ(12.5, unrounded.x);
    EXPECT_DOUBLE_EQ(17.5, unrounded.y);
    EXPECT_DOUBLE_EQ(-27.6, unrounded.z);
}

#define FACET                                                                                                \
    "facet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n endloop\nendfacet\n"

TEST(StlReader, AsciiSolidsBecomeSurfaces)
{
    ReadOutcome const r =
        ReadText("solid a\n" FACET FACET FACET "endsolid a\nsolid b\n" FACET FACET "endsolid b\n");
    ASSERT_TRUE(r.ok) << r.results.error;
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), r.target->surfaces);
    EXPECT_EQ((std::vector<std::size_t>{3, 2}), r.target->surfaceSizes);
    EXPECT_FALSE(r.target->context.countKnown);
    EXPECT_EQ(5u, r.results.numberOfTriangles);
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(10000, 0, 0), r.target->raw[0].corners[1]);
}

TEST(StlReader, AsciiUnnamedSolidTakesEveryFacet)
{
    // Once a solid without a name is open, "solid b" starts no new surface and its facet joins the
    // first one.
    ReadOutcome const r = ReadText("solid\n" FACET "endsolid\nsolid b\n" FACET "endsolid b\n");
    ASSERT_TRUE(r.ok) << r.results.error;
    EXPECT_EQ(1u, r.target->surfaces.size());
    EXPECT_EQ(2u, r.target->raw.size());
}

TEST(StlReader, AsciiSingleLineFile)
{
    // There is no line break in this text, so the name has to end at the keyword "facet" rather
    // than at a line end.
    ReadOutcome const r =
        ReadText("solid one facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 "
                 "endloop endfacet endsolid one");
    ASSERT_TRUE(r.ok) << r.results.error;
    EXPECT_EQ((std::vector<std::string>{"one"}), r.target->surfaces);
    EXPECT_EQ(1u, r.target->raw.size());
}

struct AsciiErrorCase
{
    char const* what;
    char const* text;
    char const* message; // part of the error message
    std::size_t triangles;
};

inline void PrintTo(AsciiErrorCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlAsciiErrors : public ::testing::TestWithParam<AsciiErrorCase>
{
};

TEST_P(StlAsciiErrors, FailWithLineNumber)
{
    ReadOutcome const r = ReadText(GetParam().text);
    EXPECT_FALSE(r.ok) << GetParam().what;
    EXPECT_NE(std::string::npos, r.results.error.find(GetParam().message)) << r.results.error;
    EXPECT_EQ(GetParam().triangles, r.target->raw.size()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StlAsciiErrors,
    ::testing::Values(
        AsciiErrorCase{"facets without solid", FACET FACET, "line 1: a facet outside of any solid", 0},
        AsciiErrorCase{
            "misspelt vertex", "solid x\n" FACET "facet normal 0 0 1\nouter loop\nvertx 0 0 0\n" FACET,
            "line 12: malformed facet (starting at line 9): expected \"vertex\", found \"facet\"", 1},
        AsciiErrorCase{"missing facet keyword", "solid x\n" FACET " normal 0 0 1\n" FACET,
                       "line 9: malformed facet: \"normal\" outside a facet", 1},
        AsciiErrorCase{"cut inside a facet", "solid x\n" FACET "facet normal 0 0 1\nouter loop",
                       "the file ends inside the facet that starts at line 9", 1},
        AsciiErrorCase{"infinite corner",
                       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 -inf\nvertex 1 0 0\nvertex 0 1 "
                       "0\nendloop\nendfacet\nendsolid x\n",
                       "line 2: the facet has a corner coordinate that is not a finite number", 0},
        AsciiErrorCase{"huge corner",
                       "solid x\nfacet normal 0 0 1 outer loop vertex 1e300 0 0 vertex 1 0 "
                       "0 vertex 0 1 0 endloop endfacet\nendsolid x\n",
                       "does not fit the internal coordinate range", 1},
        AsciiErrorCase{"facet after the end of its solid", "solid x\n" FACET "endsolid x\n" FACET,
                       "a facet outside of any solid", 1},
        AsciiErrorCase{"word in a vertex",
                       "solid x\n" FACET "facet normal 0 0 1\nouter loop\nvertex 0 abc 0\n",
                       "line 11: \"abc\" is not a number (in the facet starting at line 9)", 1},
        AsciiErrorCase{"unit after a number", "solid x\nfacet normal 0 0 1 outer loop vertex 1.5mm 0 0\n",
                       "line 2: \"1.5mm\" is not a number", 0},
        AsciiErrorCase{"decimal comma in the normal", "solid x\nfacet normal 0 2,5 1\n",
                       "line 2: \"2,5\" is not a number", 0},
        AsciiErrorCase{
            "vertex with two numbers", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nvertex 1 0 0\n",
            "line 5: malformed facet (starting at line 2): expected a number, found \"vertex\"", 0}));

TEST(StlReader, AsciiSolidWithoutFacetsIsRefusedAsSuch)
{
    // Short and long (past the 84 bytes of a binary header), with and without a name.
    for (std::string const text :
         {std::string("solid x\nendsolid x\n"), std::string("solid\n"),
          "solid " + std::string(200, 'n') + "\n\nendsolid " + std::string(200, 'n')})
    {
        // The short texts have fewer than the 84 bytes of a binary header and count, yet the error
        // has to be about the missing facet and not about the length.
        ReadOutcome const r = ReadText(text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ("the ASCII STL file holds a solid but no facet", r.results.error) << text;
    }
}

TEST(StlReader, AsciiWithoutSolidAndWithoutFacetsIsEmptySuccess)
{
    ReadOutcome const r = ReadText("just some words, outer loop\n");
    EXPECT_TRUE(r.ok) << r.results.error;
    EXPECT_TRUE(r.target->raw.empty());
}

#undef FACET

TEST(StlReader, MissingFileOrTargetFails)
{
    MStlFileReader reader(
        MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
    reader.SetFileName("/nonexistent/folder/file.stl");
    EXPECT_FALSE(reader.Read(nullptr)); // no target
    auto target = std::make_shared<RecordingTarget>();
    reader.SetTarget(target);
    // A file that cannot be opened fails before the target is started, and leaves an error text.
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_EQ(0, target->starts);
    EXPECT_FALSE(reader.GetResults().error.empty());
}

// Of a file name and an input stream, the one set last is read.
TEST(StlReader, TheInputSetLastIsRead)
{
    MStlReadOptions const options(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
    std::string const file = Fixture("cube_ascii.stl");
    // One triangle here against twelve in the fixture, so the number received tells which input
    // was read.
    std::istringstream in(BinaryStl("", 1, 1));
    MStlFileReader streamLast(options);
    streamLast.SetFileName(file);
    streamLast.SetInputStream(&in);
    auto fromStream = std::make_shared<RecordingTarget>();
    streamLast.SetTarget(fromStream);
    EXPECT_TRUE(streamLast.Read(nullptr)) << streamLast.GetResults().error;
    EXPECT_EQ(1u, fromStream->raw.size());

    std::istringstream other(BinaryStl("", 1, 1));
    MStlFileReader nameLast(options);
    nameLast.SetInputStream(&other);
    nameLast.SetFileName(file);
    auto fromFile = std::make_shared<RecordingTarget>();
    nameLast.SetTarget(fromFile);
    EXPECT_TRUE(nameLast.Read(nullptr)) << nameLast.GetResults().error;
    EXPECT_EQ(12u, fromFile->raw.size());
}

TEST(StlReader, FixturesReadFromFiles)
{
    struct Case
    {
        char const* file;
        bool ok;
        std::size_t triangles;
    };
    for (Case const c : {Case{"cube_ascii.stl", true, 12}, Case{"cube_admesh_binary.stl", true, 12},
                         Case{"two_shells.stl", true, 24}, Case{"colored_binary.stl", true, 12},
                         Case{"truncated_binary.stl", false, 7}, Case{"malformed_facet_ascii.stl", false, 3}})
    {
        MStlFileReader reader(
            MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
        reader.SetFileName(Fixture(c.file));
        auto target = std::make_shared<RecordingTarget>();
        reader.SetTarget(target);
        EXPECT_EQ(c.ok, reader.Read(nullptr)) << c.file << ": " << reader.GetResults().error;
        EXPECT_EQ(c.triangles, target->raw.size()) << c.file;
    }
}

// A word that is not a number where a corner coordinate belongs: admesh refuses such a file, and so do we.
class StlAsciiWordsLikeAdmesh : public ::testing::TestWithParam<char const*>
{
};

TEST_P(StlAsciiWordsLikeAdmesh, SameAnswerAsAdmesh)
{
    // The shell's answer is nonzero when it finds no admesh; the test is then skipped rather than
    // failed.
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const word = GetParam();
    // admesh takes a file of one facet for empty, so the word sits in the third of four.
    std::string text = "solid x\n";
    for (int i = 1; i <= 4; ++i)
    {
        std::string const z = std::to_string(i);
        text += "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 " + z + "\n      vertex 1 0 " + z +
                "\n      vertex 0 " + (i == 3 ? word : std::string("1")) + " " + z +
                "\n    endloop\n  endfacet\n";
    }
    text += "endsolid x\n";
    TempFolder folder;
    std::string const path = folder.File("word.stl");
    WriteAll(path, text);
    bool const admeshReads = RunAdmesh(path).ran;
    ReadOutcome const ours = ReadText(text);
    EXPECT_EQ(admeshReads, ours.ok) << word << ": " << ours.results.error;
    if (!ours.ok)
        EXPECT_NE(std::string::npos, ours.results.error.find("line 20: \"" + word + "\" is not a number"))
            << ours.results.error;
}

INSTANTIATE_TEST_SUITE_P(Words, StlAsciiWordsLikeAdmesh,
                         ::testing::Values("1", "1.0e0", "abc", "1.5mm", "2,5"),
                         [](testing::TestParamInfo<char const*> const& info) {
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // "1.5mm" becomes 1_5mm. The names must also stay distinct when a
                             // word is added.
                             std::string name;
                             for (char c : std::string(info.param))
                                 name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return name;
                         });
