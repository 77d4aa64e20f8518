/*
 * Tests one STL triangle at a time: its validity checks, the parsing of its number words, and its
 * binary and ASCII forms through streams, C files and MFile. Round trips write a triangle, compare
 * the bytes or text, then read it back into a fresh object. Two table-driven suites feed rows of
 * words and of whole ASCII texts to a single test body each. Reading is stateful: successive calls
 * share one stream, so each answer also shows where the call before it stopped.
 */
#include "StlTestSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/io/MStlRawTriangle.h"

#include <cmath>
#include <limits>
#include <sstream>

using namespace StlTest;

// The nine numbers are three corners of x, y, z. The three collapsed cases repeat (1, 2, 3) in
// corners 0 and 1, 0 and 2, then 1 and 2, so a check that skips one pair fails here.
TEST(StlRawTriangle, IsCollapsedWhenTwoCornersAreEqual)
{
    EXPECT_TRUE(Triangle({1, 2, 3, 1, 2, 3, 4, 5, 6}).IsCollapsed());
    EXPECT_TRUE(Triangle({1, 2, 3, 4, 5, 6, 1, 2, 3}).IsCollapsed());
    EXPECT_TRUE(Triangle({4, 5, 6, 1, 2, 3, 1, 2, 3}).IsCollapsed());
    EXPECT_FALSE(Triangle({1, 2, 3, 4, 5, 6, 7, 8, 9}).IsCollapsed());
    EXPECT_FALSE(MStlRawTriangle().color.IsDefined());
}

TEST(StlFileTriangle, CheckLooksAtCornersOnly)
{
    // A default triangle has three equal corners and still passes, so Check is no test for
    // collapsed triangles.
    MStlFileTriangle t;
    EXPECT_TRUE(t.Check());
    // The NaN normal stays in place for the rest of the test. The later failure therefore comes
    // from the infinite corner alone.
    t.normal.x = std::nan("");
    EXPECT_TRUE(t.Check());
    t.corners[2].z = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(t.Check());
    EXPECT_FALSE(CheckFloat(std::nan("")));
    // 1e300 is finite as a double but beyond the range of a float, so a check that narrowed the
    // value first would refuse it.
    EXPECT_TRUE(CheckFloat(1e300));
}

struct LexicalCase
{
    char const* word;
    bool accepted;
    double expected; // NaN means "expect NaN"
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// must stay in the namespace of LexicalCase.
inline void PrintTo(LexicalCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.word);
}

class StlTokenConversion : public ::testing::TestWithParam<LexicalCase>
{
};

TEST_P(StlTokenConversion, ConvertsOnlyWholeNumbers)
{
    std::string const word = GetParam().word;
    // 42 is a marker that no row expects. A conversion that stored a partial result before
    // refusing, such as 1.5 from "1.5mm", would overwrite it.
    double value = 42.0;
    EXPECT_EQ(GetParam().accepted, _TryLexicalCastFloat(word, value)) << word;
    // NaN compares unequal even to itself, so rows expecting it need isnan; EXPECT_EQ would fail
    // on a correct result.
    if (!GetParam().accepted)
        EXPECT_EQ(42.0, value) << "a refused word leaves the value alone: " << word;
    else if (std::isnan(GetParam().expected))
        EXPECT_TRUE(std::isnan(value)) << word;
    else
        EXPECT_EQ(GetParam().expected, value) << word;
}

// Refused rows carry 0 as a filler that the test body does not read. They cover a decimal comma,
// trailing letters, the empty word, hexadecimal, an exponent without digits and a doubled sign.
// Several of them begin with a valid number, so accepting a mere prefix would show up.
INSTANTIATE_TEST_SUITE_P(
    Words, StlTokenConversion,
    ::testing::Values(LexicalCase{"1e3", true, 1000.0}, LexicalCase{"NaN", true, std::nan("")},
                      LexicalCase{"-Infinity", true, -std::numeric_limits<double>::infinity()},
                      LexicalCase{"+2.5", true, 2.5}, LexicalCase{"-0.125", true, -0.125},
                      LexicalCase{"1e300", true, 1e300}, LexicalCase{"2,5", false, 0},
                      LexicalCase{"abc", false, 0}, LexicalCase{"1.5mm", false, 0}, LexicalCase{"", false, 0},
                      LexicalCase{"0x10", false, 0}, LexicalCase{"1e", false, 0},
                      LexicalCase{"--1", false, 0}));

TEST(StlFileTriangle, BinaryRecordRoundTripsThroughStreamsAndFiles)
{
    MStlFileTriangle t;
    t.normal.Set(0, 0, 1);
    // The fractions used here are exact in binary even at single precision, so the values can be
    // compared with plain equality after the round trip.
    t.corners[0].Set(1.5, -2.25, 3);
    t.corners[1].Set(4, 5, 6);
    t.corners[2].Set(7, 8, 9.5);
    t.attribute = 0x7C1F;

    std::stringstream stream;
    ASSERT_TRUE(t.Write(stream, true));
    // A binary STL record is twelve 4-byte floats, for the normal and three corners, plus a 2-byte
    // attribute: 12 * 4 + 2 = 50.
    EXPECT_EQ(50u, stream.str().size());
    MStlFileTriangle back;
    ASSERT_TRUE(back.Read(stream, true));
    EXPECT_EQ(t.corners[0], back.corners[0]);
    EXPECT_EQ(t.corners[2], back.corners[2]);
    EXPECT_EQ(t.normal, back.normal);
    EXPECT_EQ(0x7C1F, back.attribute);

    TempFolder folder;
    std::string const path = folder.File("record.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        ASSERT_TRUE(t.Write(file, true));
        // The file has to be closed before ReadAll opens the same path, or bytes still buffered
        // could be missing from the comparison.
        ASSERT_TRUE(file.CLOSE());
    }
    // Reading from the stringstream moved only its read position, so str() still returns all 50
    // bytes written earlier.
    EXPECT_EQ(stream.str(), ReadAll(path));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MStlFileTriangle fromFile;
    ASSERT_TRUE(fromFile.Read(file));
    EXPECT_EQ(t.corners[1], fromFile.corners[1]);
    EXPECT_FALSE(fromFile.Read(file)); // end of the file
}

TEST(StlFileTriangle, BinaryRecordWithNanCornerIsConsumedAndRejected)
{
    MStlFileTriangle bad;
    bad.corners[1].y = std::nan("");
    MStlFileTriangle good;
    good.corners[0].Set(1, 2, 3);
    std::stringstream stream;
    bad.Write(stream, true);
    good.Write(stream, true);
    MStlFileTriangle t;
    // The rejected record must still be consumed in full. If reading stopped at the NaN, the next
    // call would start in the middle of the first record, and the good triangle with x = 1 would
    // not come back.
    EXPECT_FALSE(t.ReadBinary(stream));
    EXPECT_TRUE(t.ReadBinary(stream));
    EXPECT_EQ(1.0, t.corners[0].x);
}

TEST(StlFileTriangle, AsciiFacetLinesOfFileAndMFileForms)
{
    MStlFileTriangle t;
    t.normal.Set(0, 0, 1);
    t.corners[1].Set(1, 0, 0);
    t.corners[2].Set(0, 1, 0.5);
    // The FILE and MFile forms share this text, with six decimals for the normal and eight for
    // corners. The stream form below prints the shortest default notation instead, such as 0.5
    // rather than 0.50000000.
    char const* const expected = "facet normal 0.000000 0.000000 1.000000\n"
                                 "outer loop\n"
                                 "vertex 0.00000000 0.00000000 0.00000000\n"
                                 "vertex 1.00000000 0.00000000 0.00000000\n"
                                 "vertex 0.00000000 1.00000000 0.50000000\n"
                                 "endloop\n"
                                 "endfacet\n";
    TempFolder folder;
    std::string const p1 = folder.File("a.stl");
    FILE* f = std::fopen(p1.c_str(), "w");
    ASSERT_TRUE(f);
    EXPECT_TRUE(t.Write(f, false));
    // Closing flushes the text to disk before it is read back.
    std::fclose(f);
    EXPECT_EQ(expected, ReadAll(p1));

    std::string const p2 = folder.File("b.stl");
    MFile file;
    ASSERT_TRUE(file.OPEN_ASCII_WRITE(p2.c_str()));
    EXPECT_TRUE(t.Write(file, false));
    ASSERT_TRUE(file.CLOSE());
    EXPECT_EQ(expected, ReadAll(p2));

    std::ostringstream s;
    EXPECT_TRUE(t.Write(s, false));
    EXPECT_EQ(
        "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0.5\nendloop\nendfacet\n",
        s.str());
    std::istringstream in(s.str());
    MStlFileTriangle back;
    ASSERT_TRUE(back.ReadAscii(in, "")); // "endfacet" as the last word still counts
    EXPECT_EQ(0.5, back.corners[2].z);
}

// The stream form writes the normal's and each corner's components in x, y, z order.
TEST(StlFileTriangle, StreamFacetWritesComponentsInOrder)
{
    // Twelve different values make any swapped component or corner visible in the text.
    MStlFileTriangle t;
    t.normal.Set(1, 2, 3);
    t.corners[0].Set(4, 5, 6);
    t.corners[1].Set(7, 8, 9);
    t.corners[2].Set(10, 11, 12);
    std::ostringstream s;
    EXPECT_TRUE(t.Write(s, false));
    EXPECT_EQ(
        "facet normal 1 2 3\nouter loop\nvertex 4 5 6\nvertex 7 8 9\nvertex 10 11 12\nendloop\nendfacet\n",
        s.str());
}

struct AsciiSolidCase
{
    // The constructor lets a row leave out the facet values. Text pointers are stored without
    // copying, so rows must pass strings that outlive the tests, as literals do.
    AsciiSolidCase(char const* what, char const* text, char const* solidName, std::vector<bool> answers,
                   std::vector<double> first = {})
        : what(what), text(text), solidName(solidName), answers(std::move(answers)), first(std::move(first))
    {
    }

    char const* what;
    char const* text;
    char const* solidName;
    std::vector<bool> answers; // the answers of successive ReadAscii calls
    std::vector<double> first; // when given: the first facet's normal and corners, 12 values
};

inline void PrintTo(AsciiSolidCase const& c, std::ostream* os)
{
    StlTest::PrintCaseName(os, c.what);
}

class StlAsciiFacetReading : public ::testing::TestWithParam<AsciiSolidCase>
{
};

TEST_P(StlAsciiFacetReading, GivesExpectedAnswers)
{
    std::istringstream in(GetParam().text);
    // The number of answers sets the number of calls, so a row with a single false says nothing
    // about what a second call would return.
    for (std::size_t i = 0; i < GetParam().answers.size(); ++i)
    {
        // A fresh triangle for each call keeps values of an earlier facet from leaking in. The row
        // with "norm" relies on this: its expected normal 0 0 0 is the default one.
        MStlFileTriangle t;
        EXPECT_EQ(GetParam().answers[i], t.ReadAscii(in, GetParam().solidName))
            << GetParam().what << " call " << i;
        if (i == 0 && !GetParam().first.empty())
        {
            // Flattened in the order of the expected list, normal first and then corners 0 to 2,
            // so one vector comparison covers all twelve values.
            std::vector<double> read{t.normal.x, t.normal.y, t.normal.z};
            for (auto const& corner : t.corners)
                read.insert(read.end(), {corner.x, corner.y, corner.z});
            EXPECT_EQ(GetParam().first, read) << GetParam().what;
        }
    }
}

// Both macros expand to string literals that the compiler joins with their neighbours. The spaces
// around CORNERS keep words apart; without them "loop" and "vertex" would fuse into one word.
#define FACET "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"
#define CORNERS " vertex 1 2 3 vertex 4 5 6 vertex 7 8 9 "

// Many rows put a complete FACET after the text under test. After a skipped word, the second true
// shows that reading resumed at the right place. After a broken facet, it is bait: without
// endloop, a reader that searched too far would borrow the one from the next facet and answer
// true. In the first row the second call meets "endsolid part" and answers false although another
// facet follows, while "Part" does not match "part" and reading goes on.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlAsciiFacetReading,
    ::testing::Values(
        AsciiSolidCase{
            "endsolid with the name ends the solid", FACET "endsolid part\n" FACET, "part", {true, false}},
        AsciiSolidCase{
            "the name is compared with case", FACET "endsolid Part\n" FACET "x", "part", {true, true}},
        AsciiSolidCase{"another word goes on into the next solid",
                       FACET "endsolid other\nsolid other\n" FACET "x",
                       "part",
                       {true, true}},
        AsciiSolidCase{
            "an empty name never ends the search", FACET "endsolid part\n" FACET "x", "", {true, true}},
        AsciiSolidCase{"a facet without a normal is read",
                       "facet outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n" FACET,
                       "",
                       {true, true}},
        // Words a facet does not need are skipped up to the next keyword it needs.
        AsciiSolidCase{"a fourth normal value is skipped",
                       "facet normal 0 0 1 7 outer loop" CORNERS "endloop endfacet\n" FACET,
                       "",
                       {true, true},
                       {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        AsciiSolidCase{"a word after loop is skipped",
                       "facet normal 0 0 1 outer loop 3" CORNERS "endloop endfacet\n" FACET,
                       "",
                       {true, true},
                       {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        AsciiSolidCase{"a word after endloop is skipped",
                       "facet normal 0 0 1 outer loop" CORNERS "endloop x endfacet\n" FACET,
                       "",
                       {true, true},
                       {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        AsciiSolidCase{"another word after facet leaves the normal as it was",
                       "facet norm 0 0 1 outer loop" CORNERS "endloop endfacet\n" FACET,
                       "",
                       {true, true},
                       {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Skipping stops where a facet ends or another starts, so that two facets are never merged.
        AsciiSolidCase{"a facet without endloop fails",
                       "facet normal 0 0 1 outer loop" CORNERS "endfacet\n" FACET,
                       "",
                       {false}},
        AsciiSolidCase{"a facet without its third corner fails",
                       "facet normal 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 endloop endfacet\n" FACET,
                       "",
                       {false}},
        AsciiSolidCase{"a facet without endfacet fails",
                       "facet normal 0 0 1 outer loop" CORNERS "endloop\n" FACET,
                       "",
                       {false}},
        AsciiSolidCase{
            "a facet cut by endsolid fails", "facet normal 0 0 1 outer endsolid x\n" FACET, "", {false}},
        AsciiSolidCase{
            "a misspelt keyword fails", "facet normal 0 0 1 outer loop vertx 0 0 0\n" FACET, "", {false}},
        AsciiSolidCase{"a facet cut short fails", "facet normal 0 0 1 outer loop vertex 0 0", "", {false}},
        AsciiSolidCase{
            "a NaN corner fails",
            "facet normal 0 0 1 outer loop vertex nan 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n",
            "",
            {false}},
        AsciiSolidCase{"an empty stream fails", "", "", {false}}));

#undef CORNERS
#undef FACET
