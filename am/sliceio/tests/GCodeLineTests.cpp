/*
 * Checks the G-code writer's single-line methods through a GCodeProbe, comparing everything they
 * write with the exact lines expected. A case calls Begin with the plain profile, may preset the
 * head state, makes its calls and then takes the lines from End. The position, E and feed kept in
 * probe.state decide whether a Z or feed line is needed, and a line with reset flags changes that
 * state as well as the output. Several cases therefore check both the state and the text.
 */
#include "GCodeTestSupport.h"

#include "am/buildparams/gcode/GCodeHeaderFooter.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

struct TagRow
{
    char const* text;
    char const* expected;
};

class HeaderTags : public ::testing::TestWithParam<TagRow>
{
};

// Header lines resolve "%%" tags from the profile's properties; unknown tags and single '%' stay.
TEST_P(HeaderTags, AreResolved)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    // Tag values are looked up in tagProperties, so the table has to be filled before the line is
    // written.
    AddProfileProperties(PlainProfile(), probe.tagProperties);
    probe.tagProperties.SetProperty<long>("Number", 5); // not a string property: not a tag value
    EXPECT_TRUE(probe._WriteLine(GCodeRichLine(std::string(GetParam().text)), true));
    EXPECT_EQ(probe.End(), (Lines{GetParam().expected}));
}

// In the last row each tag takes its own closing "%%" with it, so the four signs in the middle
// separate two tags and the result is 65 twice, "6565". "Number" exists in the table but holds a
// long, so its tag stays like an unknown one.
INSTANTIATE_TEST_SUITE_P(Texts, HeaderTags,
                         ::testing::Values(TagRow{"M190 S%%TemperatureBed%%", "M190 S65"},
                                           TagRow{"M104 S%%TemperatureNozzle2%% T1", "M104 S235 T1"},
                                           TagRow{"G1 Z%%ZStart%%", "G1 Z125.8"},
                                           TagRow{"; %%Unknown%% here", "; %%Unknown%% here"},
                                           TagRow{"; %%Number%%", "; %%Number%%"},
                                           TagRow{"; 50% fan %", "; 50% fan %"},
                                           TagRow{"; ends%%", "; ends%%%%"},
                                           TagRow{"%%TemperatureBed%%%%TemperatureBed%%", "6565"}));

TEST(WriteLine, ResetFlagsApplyOnlyWithoutSubstitution)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    probe.state.e = 4;
    probe.state.x = 3;
    GCodeRichLine reset(eGCodeCommand::ResetExtruder, std::string());
    // With substitution on, the reset line is written but E stays 4. The same line without
    // substitution sets E to 0 and leaves X at 3, hence two "G92 E0" lines in the output.
    EXPECT_TRUE(probe._WriteLine(reset, true));
    EXPECT_EQ(probe.state.e, 4);
    EXPECT_TRUE(probe._WriteLine(reset, false));
    EXPECT_EQ(probe.state.e, 0);
    EXPECT_EQ(probe.state.x, 3);
    // An empty text adds no line, and the line break already in "M84\n" does not lead to a second,
    // blank one.
    EXPECT_TRUE(probe._WriteLine(GCodeRichLine(std::string()), false));
    EXPECT_TRUE(probe._WriteLine(GCodeRichLine(std::string("M84\n")), false));
    EXPECT_EQ(probe.End(), (Lines{"G92 E0", "G92 E0", "M84"}));
}

TEST(WriteZValue, WritesOnlyAChange)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    EXPECT_TRUE(probe._WriteZValue(0.3f, 800));
    // Z alone decides: it is still 0.3, so nothing is written and the new feed 900 is not recorded
    // either.
    EXPECT_TRUE(probe._WriteZValue(0.3f, 900));
    EXPECT_EQ(probe.state.feedRate, 800);
    EXPECT_EQ(probe.End(), (Lines{"G0 Z0.3 F800"}));
}

TEST(WriteLine, EachResetFlagZeroesItsOwnAxis)
{
    struct Row
    {
        bool x, y, z, e;
    };
    for (Row const row :
         {Row{true, false, false, false}, Row{false, true, false, false}, Row{false, false, true, false},
          Row{false, false, false, true}, Row{true, true, true, true}})
    {
        GCodeProbe probe;
        probe.Begin(PlainProfile());
        probe.state.x = 1, probe.state.y = 2, probe.state.z = 3, probe.state.e = 4;
        // The text "G92" names no axis and is written as it stands. The flags set below decide
        // which coordinates go to 0.
        GCodeRichLine line(std::string("G92"));
        line.resetsX = row.x, line.resetsY = row.y, line.resetsZ = row.z, line.resetsE = row.e;
        EXPECT_TRUE(probe._WriteLine(line, false));
        EXPECT_EQ(probe.state.x, row.x ? 0.0f : 1.0f);
        EXPECT_EQ(probe.state.y, row.y ? 0.0f : 2.0f);
        EXPECT_EQ(probe.state.z, row.z ? 0.0f : 3.0f);
        EXPECT_EQ(probe.state.e, row.e ? 0.0f : 4.0f);
        EXPECT_EQ(probe.End(), (Lines{"G92"}));
    }
    // The fixed line that resets every axis carries all four flags: the next Z is written again.
    GCodeProbe probe;
    // The first Z line brings the state to 0.3. Without the Z flag on the reset line, the second
    // call would find Z unchanged and write nothing.
    probe.Begin(PlainProfile());
    EXPECT_TRUE(probe._WriteZValue(0.3f, 800));
    EXPECT_TRUE(probe._WriteLine(GCodeRichLine(eGCodeCommand::ResetAllAxes, std::string()), false));
    EXPECT_TRUE(probe._WriteZValue(0.3f, 800));
    EXPECT_EQ(probe.End(), (Lines{"G0 Z0.3 F800", "G92 X0 Y0 Z0 E0", "G0 Z0.3 F800"}));
}

// The temperature, wait and comment lines: written every time they are asked for (a wait only when it is
// longer than 0), each reporting true; the layer comment and the feed line only when their number changes.
TEST(WriteLine, TemperatureWaitAndCommentLinesHaveTheirTexts)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    // Preset so that the later _WriteSpeedValue(1500) finds its feed already in force and adds no
    // line.
    probe.state.feedRate = 1500;
    EXPECT_TRUE(probe._WriteNozzleTemperature(215));
    EXPECT_TRUE(probe._WriteNozzleTemperature(215));
    EXPECT_TRUE(probe._WriteBedTemperature(60));
    EXPECT_TRUE(probe._WriteNozzleWait(205));
    // A negative temperature is written as given, "M190 S-5", whereas a negative wait in seconds
    // writes nothing.
    EXPECT_TRUE(probe._WriteBedWait(-5));
    EXPECT_TRUE(probe._WriteWaitSeconds(30));
    EXPECT_TRUE(probe._WriteWaitSeconds(1.5));
    EXPECT_TRUE(probe._WriteWaitSeconds(0));
    EXPECT_TRUE(probe._WriteWaitSeconds(-2));
    EXPECT_TRUE(probe._WriteWaitSeconds(0.0001));
    EXPECT_TRUE(probe._WriteComment("CONTOUR"));
    EXPECT_TRUE(probe._WriteLayerNumber(7));
    EXPECT_TRUE(probe._WriteLayerNumber(7));
    EXPECT_TRUE(probe._WriteLayerNumber(8));
    EXPECT_TRUE(probe._WriteSpeedValue(1500));
    EXPECT_TRUE(probe._WriteSpeedValue(123.4567f));
    // The file shows six significant digits, 123.457, while the state keeps the unrounded feed for
    // later comparisons.
    EXPECT_EQ(probe.state.feedRate, 123.4567f);
    EXPECT_EQ(probe.End(),
              (Lines{"M104 S215", "M104 S215", "M140 S60", "M109 S205", "M190 S-5", "G4 S30", "G4 S1.5",
                     "G4 S0.0001", "; CONTOUR", "; LAYER_NO 7", "; LAYER_NO 8", "G1 F123.457"}));
}
