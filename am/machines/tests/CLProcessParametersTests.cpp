/*
 * Tests the post-processing, platform and tracing records one at a time, without a whole parameter
 * file around them. WriteText turns a record into its elements and ReadText feeds elements to a
 * record and returns the error, empty on success; the last argument of both is the unit mode, 0
 * for internal units and 1 for millimetres. The usual path is to write a record, read the text
 * into a fresh one and compare the two. The comparison tests therefore matter to the others, since
 * a field that operator== ignores could be lost unnoticed.
 */
#include "CLTestSupport.h"

#include "am/machines/cl/MCLProcessParameters.h"

#include <gtest/gtest.h>

#include <sstream>

using CLTest::ReadText;
using CLTest::WriteText;

// The setters fill a list with multiples of the interval, 500, 1000, 1500 for (3, 500), but just
// while the list is empty. Count and interval are stored on each call, so after (2, 700) they no
// longer describe the list. Code that wants a new list has to clear the old one first.
TEST(CLPostProcess, IncrementalOffsetListsAreFilledOnce)
{
    MCLPostProcessParameters p;
    p.SetIncrementalInsideOffset(3, 500);
    EXPECT_EQ(p.m_insideOffsets, (std::vector<long>{500, 1000, 1500}));
    p.SetIncrementalInsideOffset(2, 700);
    EXPECT_EQ(p.m_insideOffsetCount, 2u);
    EXPECT_EQ(p.m_insideOffsetInterval, 700);
    EXPECT_EQ(p.m_insideOffsets, (std::vector<long>{500, 1000, 1500}));
    // A count of 0 leaves the list empty, so the next call can still fill it.
    p.SetIncrementalOutsideOffset(0, 300);
    EXPECT_TRUE(p.m_outsideOffsets.empty());
    p.SetIncrementalOutsideOffset(2, 300);
    EXPECT_EQ(p.m_outsideOffsets, (std::vector<long>{300, 600}));
    // From here `p` is the baseline for the comparisons below: inside count 2 and interval 700,
    // outside count 0 and interval 300. The table's new values have to differ from these.
    p.m_outsideOffsets.clear();
    p.m_outsideOffsetCount = 0;

    MCLPostProcessParameters other = p;
    other.m_insideOffsets.clear();
    other.m_multiplicity.m_multiplicity = 4;
    other.m_vectorOrder.m_sorting.m_order[0] = 3;
    // Two records can thus be equal and still hold different offset lists. Code that depends on
    // the lists must compare them itself.
    EXPECT_EQ(other, p) << "lists, multiplicity and vector order take no part";
    other.m_dataMax[2] = 1;
    EXPECT_NE(other, p);

    // Each compared field alone, down into the island and hatching records, makes two records differ.
    struct
    {
        char const* field;
        void (*change)(MCLPostProcessParameters&);
    } const differences[] = {
        {"beam compensation", [](MCLPostProcessParameters& q) { q.m_beamCompensation = 2600; }},
        {"skin width", [](MCLPostProcessParameters& q) { q.SetNoSkin(); }},
        {"offsets from the compensated contour",
         [](MCLPostProcessParameters& q) { q.m_offsetsFromCompensated = 0; }},
        {"inside count", [](MCLPostProcessParameters& q) { q.m_insideOffsetCount = 4; }},
        {"inside interval", [](MCLPostProcessParameters& q) { q.m_insideOffsetInterval = 1; }},
        {"outside count", [](MCLPostProcessParameters& q) { q.m_outsideOffsetCount = 4; }},
        {"outside interval", [](MCLPostProcessParameters& q) { q.m_outsideOffsetInterval = 1; }},
        {"data minimum y", [](MCLPostProcessParameters& q) { q.m_dataMin[1] = -1; }},
        {"island gap", [](MCLPostProcessParameters& q) { q.m_islands.m_gap = 1; }},
        {"island shift y", [](MCLPostProcessParameters& q) { q.m_islands.m_shiftY = 1; }},
        {"hatching meander factor",
         [](MCLPostProcessParameters& q) { q.m_hatching.SetMeandering(true, 2.5f); }},
        {"hatching initial angle", [](MCLPostProcessParameters& q) { q.m_hatching.m_initialAngle = 30.0; }},
        {"hatching turning angle", [](MCLPostProcessParameters& q) { q.m_hatching.m_turningAngle = 90.0; }},
    };
    // A fresh copy for each row keeps one change from hiding behind another. The equality check
    // before the change shows that the copy itself adds no difference.
    for (auto const& row : differences)
    {
        MCLPostProcessParameters changed = p;
        EXPECT_EQ(changed, p) << row.field;
        row.change(changed);
        EXPECT_NE(changed, p) << row.field;
    }
}

TEST(CLPostProcess, WritesTheListThenBothNestedRecordsAndReadsThemBack)
{
    MCLPostProcessParameters p;
    // Stores the largest signed 32-bit value as the skin width, which is the 2147483647 expected
    // in the text.
    p.SetNoCore();
    p.m_insideOffsetCount = 2;
    p.m_dataMin[0] = -40000;
    p.m_hatching.SetDistance(1500);
    std::string const text = WriteText(p, 0);
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    // The small o in InsideoffsetInterval belongs to the element name, unlike the capital in
    // InsideOffsetCount.
    EXPECT_EQ(text.rfind("<SkinWidth>2147483647</SkinWidth><BeamCompensation>2500</BeamCompensation>"
                         "<InsideOffsetCount>2</InsideOffsetCount><InsideoffsetInterval>0</InsideoffsetInterval>",
                         0),
              0u)
        << text;
    // The plain values come first, then the islands, then the hatching. This fixes the order of
    // the elements, which reading the text back would not reveal.
    EXPECT_LT(text.find("<DataMaxValueZ>"), text.find("<IslandParameters>"));
    EXPECT_LT(text.find("<IslandParameters>"), text.find("<HatchingParameters>"));

    MCLPostProcessParameters read;
    // The second round goes through millimetres. The no-core width becomes 214748.3647 mm and has
    // to return as exactly 2147483647, with no rounding past the 32-bit limit.
    EXPECT_EQ(ReadText(read, WriteText(p, 1), 1), "");
    EXPECT_EQ(read, p);
    // The count of 2 was read, but no offsets are computed from it, so a record that was just read
    // can have a count and an empty list.
    EXPECT_TRUE(read.m_insideOffsets.empty()) << "reading leaves the lists alone";
}

TEST(CLPostProcess, ALengthThatCannotBeWrittenEndsTheListAndFailsTheWrite)
{
    MCLPostProcessParameters p;
    // Above 2147483647, so it does not fit a 32-bit count of internal units, although the member
    // itself can hold it.
    p.m_beamCompensation = 5000000000L;
    std::string const path = TrevTest::ScratchPath("record.xml");
    MCLSaxHelper::ScopedUnits millimetres(1);
    // The failure has to reach the caller as false; a list that merely ended early could pass for
    // a complete record.
    EXPECT_FALSE(TrevTest::WriteRecord(path, p, "Test"));
}

// Fixes the text form exactly: two tabs, the label padded to 32 characters, then the value.
// Lengths appear here in internal units, such as 20000 for a skin of 2 mm.
TEST(CLPostProcess, StreamsSeventeenLabelledLines)
{
    MCLPostProcessParameters p;
    {
        MCLPostProcessParameters distinct;
        // Inside and outside get different counts and intervals, so a value printed under the
        // wrong label shows up.
        distinct.SetIncrementalInsideOffset(3, 500);
        distinct.SetIncrementalOutsideOffset(2, 300);
        distinct.m_islands.SetOrientationIncrement(2.5);
        distinct.m_hatching.SetRetract(7);
        // The printed labels differ from the member names: m_initialAngle appears as
        // HatchingOrientation and m_turningAngle as HatchingOrientationIncrement.
        distinct.m_hatching.m_initialAngle = 30.0;
        distinct.m_hatching.m_turningAngle = 90.0;
        std::ostringstream lines;
        lines << distinct;
        EXPECT_EQ(lines.str(), "\t\tSkinWidth:                      20000\n"
                               "\t\tBeamCompensation:               2500\n"
                               "\t\tInsideOffsets:                  3\n"
                               "\t\tInsideOffsetsInterval:          500\n"
                               "\t\tOutsideOffsets:                 2\n"
                               "\t\tOutsideOffsetsInterval:         300\n"
                               "\t\tIslandsEnabled:                 1\n"
                               "\t\tIslandsXSize:                   50000\n"
                               "\t\tIslandsYSize:                   50000\n"
                               "\t\tIslandsOrientation:             15\n"
                               "\t\tIslandsOrientationIncrement:    2.5\n"
                               "\t\tHatchingEnabled:                1\n"
                               "\t\tHatchingDistance:               1000\n"
                               "\t\tHatchingOffset:                 1000\n"
                               "\t\tHatchingRetract:                7\n"
                               "\t\tHatchingOrientation:            30\n"
                               "\t\tHatchingOrientationIncrement:   90\n");
    }
    std::ostringstream out;
    out << p;
    std::string const text = out.str();
    // The record with default values must print the same number of lines, so a line is not dropped
    // when its value is 0, as the turning angle's is.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
    EXPECT_EQ(text.rfind("\t\tSkinWidth:                      20000\n\t\tBeamCompensation:               2500\n", 0), 0u);
    EXPECT_NE(text.find("\t\tIslandsEnabled:                 1\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tHatchingOrientationIncrement:   0\n"), std::string::npos);
}

TEST(CLPlatform, AMissingPowderDoseFactorKeepsItsValueAndTheRecordRoundTrips)
{
    MCLPlatformParameters platform;
    // 250 mm become 2500000 units. The text has no PowderDoseFactor, so reading must leave the
    // member's 1.0 alone and not set it to 0.
    EXPECT_EQ(ReadText(platform, "<BuildReference>B-7</BuildReference><PlatformX>250</PlatformX>", 1), "");
    EXPECT_EQ(platform.m_powderDoseFactor, 1.0);
    EXPECT_EQ(platform.m_platform[0], 2500000);
    platform.SetScanOptimization(true);
    platform.m_quadrants.m_enabled = true;
    platform.GetPostProcessParameters().m_skinWidth = 0;
    // Values that need all seventeen digits to come back exactly.
    platform.m_powderDoseFactor = 1.0 / 3.0;
    // In binary floating point this sum is 0.30000000000000004. Text with fifteen digits would say
    // 0.3 and read back as a different number, and the equality below would fail.
    platform.GetPostProcessParameters().m_islands.SetOrientation(0.1 + 0.2);

    std::string const text = WriteText(platform, 1);
    // An empty MachineID is still written, as an empty element. The 250 mm come out with seventeen
    // digits, the same precision as the other floating-point values need.
    EXPECT_EQ(text.rfind("<BuildReference>B-7</BuildReference><MachineID></MachineID><PlatformX>250.00000000000000</PlatformX>", 0), 0u)
        << text;
    EXPECT_LT(text.find("<PlatformProcessParameters>"), text.find("<QuadrantParameters>"));
    MCLPlatformParameters read;
    EXPECT_EQ(ReadText(read, text, 1), "");
    EXPECT_EQ(read, platform);
    // m_platformTriple counts in the comparison as well; it is tested here because the table below
    // has no row for it.
    read.m_platformTriple[1] = 3;
    EXPECT_NE(read, platform);

    // Each compared field alone makes two records differ.
    struct
    {
        char const* field;
        void (*change)(MCLPlatformParameters&);
    } const differences[] = {
        {"BuildReference", [](MCLPlatformParameters& q) { q.m_buildReference = "B-8"; }},
        {"MachineID", [](MCLPlatformParameters& q) { q.m_machineId = "M2"; }},
        {"PlatformZ", [](MCLPlatformParameters& q) { q.m_platform[2] = 1; }},
        {"PowderDoseFactor", [](MCLPlatformParameters& q) { q.m_powderDoseFactor = 1.5; }},
        {"PreprocessSlices", [](MCLPlatformParameters& q) { q.SetPreprocessSlices(true); }},
        {"ScanOptimization", [](MCLPlatformParameters& q) { q.SetScanOptimization(false); }},
        {"QuadrantParameters", [](MCLPlatformParameters& q) { q.m_quadrants.m_enabled = false; }},
        {"PlatformProcessParameters",
         [](MCLPlatformParameters& q) { q.GetPostProcessParameters().m_skinWidth = 3; }},
    };
    // The baseline has scan optimization and the quadrants switched on, which is why their rows
    // switch them off. Setting them to true would change nothing.
    for (auto const& row : differences)
    {
        MCLPlatformParameters changed = platform;
        EXPECT_EQ(changed, platform) << row.field;
        row.change(changed);
        EXPECT_NE(changed, platform) << row.field;
    }
}

TEST(CLTracing, RoundTripsAndKeepsReadFileNamesInTheTemporaryFolder)
{
    MCLTracingParameters tracing;
    EXPECT_TRUE(tracing.GetEnabled());
    EXPECT_TRUE(tracing.GetAddAllSlices());
    // Takes the folder from the default trace name, so the test need not know where the temporary
    // folder is. The + 1 keeps the final slash, and the expected names below can simply be
    // appended.
    std::string const folder = tracing.GetTraceFileName().substr(0, tracing.GetTraceFileName().rfind('/') + 1);
    EXPECT_EQ(tracing.GetTraceFileName(), folder + "ConceptLaserTrace.log");
    tracing.SetEnabled(false, true);

    MCLTracingParameters read;
    // Both flags start as the opposite of what the text holds, true and false against false and
    // true. If either were not read, the records would differ.
    read.SetEnabled(true, false);
    EXPECT_EQ(ReadText(read, WriteText(tracing, 1), 1), "");
    EXPECT_EQ(read, tracing);
    {
        MCLTracingParameters other = tracing;
        other.SetEnabled(true, true);
        EXPECT_NE(other, tracing) << "enabled";
        // Starts again from `tracing`, so that the next comparison sees one changed member and not
        // the previous change as well.
        other = tracing;
        other.SetEnabled(false, false);
        EXPECT_NE(other, tracing) << "all slices";
        other = tracing;
        other.SetTraceFileName(tracing.GetTraceFileName() + ".old");
        EXPECT_NE(other, tracing) << "file name";
    }

    // A trace name read from text keeps its last component and gets the default folder. Both slash
    // and backslash separate components, so "C:\logs\trace.txt" gives "trace.txt" on any system.
    // An empty name, or "..", which means the parent folder, names no file, and the default name
    // is used.
    struct
    {
        char const* text;
        std::string expected;
    } const rows[] = {{"/etc/passwd", folder + "passwd"},
                      {"../../home/user/.bashrc", folder + ".bashrc"},
                      {"C:\\logs\\trace.txt", folder + "trace.txt"},
                      {"..", folder + "ConceptLaserTrace.log"},
                      {"", folder + "ConceptLaserTrace.log"},
                      {"plain.log", folder + "plain.log"}};
    for (auto const& row : rows)
    {
        MCLTracingParameters hostile;
        EXPECT_EQ(ReadText(hostile, std::string("<TraceFileName>") + row.text + "</TraceFileName>", 0), "");
        EXPECT_EQ(hostile.GetTraceFileName(), row.expected) << row.text;
    }
}

namespace
{
struct BadValueRow
{
    char const* body;    // the record's elements
    char const* element; // named by the error; empty when the read succeeds
};
} // namespace

// A size or distance is checked when its feature is on. Islands and hatching are on by default, so
// a bad value fails there without an enabling element, and the passing rows switch the feature off
// first. Quadrants must be switched on: a QuadrantSizeX of -1 alone is accepted, while a
// QuadrantSizeY of 0 after QuadrantsEnabled is refused.
TEST(CLChecks, ValuesThatBoundLoopsMustBePositiveWhereTheyAreUsed)
{
    BadValueRow const platformRows[] = {
        {"<QuadrantParameters><QuadrantsEnabled>true</QuadrantsEnabled><QuadrantSizeY>0</QuadrantSizeY>"
         "</QuadrantParameters>",
         "QuadrantSizeY"},
        {"<QuadrantParameters><QuadrantSizeX>-1</QuadrantSizeX></QuadrantParameters>", ""},
        {"<PlatformProcessParameters><HatchingParameters><HatchingDistance>0</HatchingDistance>"
         "</HatchingParameters></PlatformProcessParameters>",
         "HatchingDistance"},
        {"<PlatformProcessParameters><HatchingParameters><HatchingEnabled>false</HatchingEnabled>"
         "<HatchingDistance>0</HatchingDistance></HatchingParameters></PlatformProcessParameters>",
         ""},
        {"<PlatformProcessParameters><IslandParameters><IslandsSizeEdge>-2</IslandsSizeEdge>"
         "</IslandParameters></PlatformProcessParameters>",
         "IslandsSizeEdge"},
        {"<PlatformProcessParameters><IslandParameters><IslandsEnabled>false</IslandsEnabled>"
         "<IslandsSizeX>0</IslandsSizeX></IslandParameters></PlatformProcessParameters>",
         ""},
    };
    for (auto const& row : platformRows)
    {
        // A new record for each row, since a feature switched off by one row would otherwise stay
        // off and hide the next row's error.
        MCLPlatformParameters platform;
        std::string const error = ReadText(platform, row.body, 1);
        // An empty element name marks a row whose read must succeed, and then the whole error text
        // has to be empty.
        if (*row.element == '\0')
        {
            EXPECT_EQ(error, "") << row.body;
        }
        else
        {
            // Searches for the name with its quotes, so a longer element name that merely contains
            // it does not count.
            EXPECT_NE(error.find(std::string("\"") + row.element + "\""), std::string::npos) << row.body << ": " << error;
        }
    }
}
