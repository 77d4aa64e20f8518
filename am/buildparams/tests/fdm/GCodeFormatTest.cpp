// The general branch of the strategy format: G-code texts as one text or as "Line" children, the
// per-layer and tool-switch command lists.

#include "StrategyFormatSupport.h"

#include "FailingTagWriter.h"
#include "am/buildparams/fdm/ParametersGCodeSax.h"
#include "am/buildparams/fdm/StrategyProperties.h"

#include <gtest/gtest.h>

using namespace StrategyFormatTest;
using GenericBuildParametersFDM::ParametersGCode;

namespace
{

// Wraps the elements under test in the two parents they need, so each test spells out only the
// part it is about.
std::string InGCode(std::string const& children)
{
    return "<GeneralFDM><GCode>" + children + "</GCode></GeneralFDM>";
}

// The strategy starts with the values of before, so a test can tell a member the read replaced
// from one it left alone. The check is EXPECT because gtest's ASSERT macros can't be used in a
// function that returns a value.
ParametersGCode ReadGCode(std::string const& children, ParametersGCode const& before = ParametersGCode())
{
    TotalStrategy s;
    s.General.GCode = before;
    EXPECT_TRUE(ReadChildren(InGCode(children), s));
    return s.General.GCode;
}

// One CustomHeader element as the file holds it, and the lines it reads as.
struct HeaderRow
{
    // Describes the row and also becomes the test's name, so it must stay unique after its
    // punctuation is replaced.
    char const* probe;
    char const* element;
    std::vector<std::string> lines;
};

class CustomGCodeText : public ::testing::TestWithParam<HeaderRow>
{
};

} // namespace

TEST_P(CustomGCodeText, ReadsAsLines)
{
    // Starts with an old line so that a read that appends, or does nothing, fails. Without it the
    // row for the empty element would pass even if the element were ignored.
    ParametersGCode before;
    before.CustomHeader = {"old"};
    EXPECT_EQ(ReadGCode(GetParam().element, before).CustomHeader, GetParam().lines);
}

// Plain text is cut at semicolons and line breaks, and empty pieces are dropped: "G28;G1
// Z5;;M107;" gives three lines. Blanks and tabs stay. With Line children each child is one line
// exactly as it stands, so empty lines and semicolons survive. The carriage return is written as a
// character reference because an XML parser turns a raw one into a line feed.
INSTANTIATE_TEST_SUITE_P(
    Forms, CustomGCodeText,
    ::testing::Values(
        HeaderRow{"separators", "<CustomHeader>G28;G1 Z5;;M107;</CustomHeader>", {"G28", "G1 Z5", "M107"}},
        HeaderRow{"blanks stay", "<CustomHeader>G28 ; home</CustomHeader>", {"G28 ", " home"}},
        HeaderRow{"line breaks split",
                  "<CustomHeader>G28\nG1 Z5\r\n\nM107</CustomHeader>",
                  {"G28", "G1 Z5", "M107"}},
        HeaderRow{"tab kept, carriage return splits",
                  "<CustomHeader>G28&#9;X;M1&#13;07</CustomHeader>",
                  {"G28\tX", "M1", "07"}},
        HeaderRow{"line children", "<CustomHeader><Line>G28</Line><Line></Line></CustomHeader>", {"G28", ""}},
        HeaderRow{
            "line children keep semicolons", "<CustomHeader><Line>G28;G1</Line></CustomHeader>", {"G28;G1"}},
        HeaderRow{"indented line children",
                  "<CustomHeader>\n    <Line>G28</Line>\n    <Line>M107</Line>\n</CustomHeader>",
                  {"G28", "M107"}},
        HeaderRow{
            "other children skipped", "<CustomHeader><Text>X</Text><Line>M1</Line></CustomHeader>", {"M1"}},
        HeaderRow{"empty element empties", "<CustomHeader/>", {}},
        HeaderRow{"repeated element, last wins",
                  "<CustomHeader>A</CustomHeader><CustomHeader><Line>B</Line></CustomHeader>",
                  {"B"}}),
    [](auto const& info) {
        // gtest accepts only letters, digits and underscores in these names, so "blanks stay"
        // becomes blanks_stay. The cast matters because isalnum is undefined for negative char
        // values.
        std::string name = info.param.probe;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(GCodeFormat, AnAbsentTextKeepsItsLinesAndLinesAreWrittenUnchanged)
{
    ParametersGCode before;
    before.CustomFooter = {"M104 S0"};
    // The document has the footer's flag but not its text, so the flag's presence must not empty
    // the lines.
    EXPECT_EQ(ReadGCode("<UseCustomFooter>true</UseCustomFooter>", before).CustomFooter, before.CustomFooter);

    TotalStrategy s;
    // A trailing blank, an empty line and markup characters are what a careless form would lose.
    // One Line child per entry keeps the empty line, which semicolon-separated text would drop on
    // reading.
    s.General.GCode.CustomHeader = {"G28 ", "", "M117 a<b&c"};
    std::string const xml = WriteStrategy(s, Units::Millimeter);
    EXPECT_NE(
        xml.find("<CustomHeader><Line>G28 </Line><Line></Line><Line>M117 a&lt;b&amp;c</Line></CustomHeader>"),
        std::string::npos)
        << xml;
    // An empty list is still written as an empty element. Reading that clears the list, whereas
    // leaving the element out would keep the reader's old lines.
    EXPECT_NE(xml.find("<CustomFooter></CustomFooter>"), std::string::npos);
    TotalStrategy read;
    ASSERT_TRUE(ReadStrategy(xml, read, Units::Millimeter));
    EXPECT_EQ(read.General.GCode.CustomHeader, s.General.GCode.CustomHeader);
}

TEST(GCodeFormat, ToolSwitchCommandsAreNumberedByPosition)
{
    TotalStrategy s;
    // Each entry is a tool number followed by its layers, each with a number and commands. The
    // numbers 3 and 7 are chosen to differ from the positions, and the second tool has no layers.
    s.General.GCode.ToolSwitchCommands = {{3, {{1, {"T0"}}}}, {7, {}}};
    std::string const xml = WriteStrategy(s, Units::Millimeter);
    EXPECT_EQ(Texts(xml, "ToolNumber"), (std::vector<std::string>{"1", "2"}));
    TotalStrategy read;
    ASSERT_TRUE(ReadStrategy(xml, read, Units::Millimeter));
    ASSERT_EQ(read.General.GCode.ToolSwitchCommands.size(), 2u);
    EXPECT_EQ(read.General.GCode.ToolSwitchCommands[0].ToolNumber, 1u);
    EXPECT_EQ(read.General.GCode.ToolSwitchCommands[1].ToolNumber, 2u);
    // The tools read are numbered 1 and 2 while s still holds 3 and 7, so this passes only because
    // equality of these entries ignores ToolNumber.
    EXPECT_EQ(read.General.GCode.ToolSwitchCommands, s.General.GCode.ToolSwitchCommands);
}

// Unlike tools, layers keep the number they carry. The descending order 5, 2 would reveal any
// sorting or renumbering, both on reading and on writing.
TEST(GCodeFormat, PreLayerCommandsKeepFileOrderAndNumbers)
{
    ParametersGCode const read = ReadGCode(
        "<PreLayerCommandsGroup><Layer><LayerNumber>5</LayerNumber><Commands>M1;M2</Commands></Layer>"
        "<Layer><LayerNumber>2</LayerNumber></Layer></PreLayerCommandsGroup>");
    ASSERT_EQ(read.PreLayerCommandsGroup.size(), 2u);
    EXPECT_EQ(read.PreLayerCommandsGroup[0].LayerNumber, 5u);
    EXPECT_EQ(read.PreLayerCommandsGroup[0].Commands, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(read.PreLayerCommandsGroup[1].LayerNumber, 2u);
    TotalStrategy s;
    s.General.GCode = read;
    EXPECT_EQ(Texts(WriteStrategy(s, Units::Internal), "LayerNumber"), (std::vector<std::string>{"5", "2"}));
}

// Only direct children of a list element count as items. A Layer or Tool inside an unknown element
// must neither add an entry nor set the number of a real one.
TEST(GCodeFormat, ListItemsNestedInForeignElementsAreIgnored)
{
    ParametersGCode const read =
        ReadGCode("<PreLayerCommandsGroup><Other><Layer><LayerNumber>9</LayerNumber></Layer></Other>"
                  "<Layer><LayerNumber>1</LayerNumber></Layer></PreLayerCommandsGroup>"
                  "<ToolSwitchCommands><Other><Tool/></Other></ToolSwitchCommands>");
    ASSERT_EQ(read.PreLayerCommandsGroup.size(), 1u);
    EXPECT_EQ(read.PreLayerCommandsGroup[0].LayerNumber, 1u);
    EXPECT_TRUE(read.ToolSwitchCommands.empty());
}

TEST(GCodeFormat, EmptyListElements)
{
    // Both lists start filled, because only then do emptying a list and keeping it give different
    // results.
    ParametersGCode before;
    before.PreLayerCommandsGroup = {{1, {"M1"}}};
    before.ToolSwitchCommands = {{1, {{2, {"T1"}}}}};
    // An empty pre-layer list empties the list; a tool-switch list without "Tool" keeps it.
    ParametersGCode const read =
        ReadGCode("<PreLayerCommandsGroup/><ToolSwitchCommands></ToolSwitchCommands>", before);
    EXPECT_TRUE(read.PreLayerCommandsGroup.empty());
    EXPECT_EQ(read.ToolSwitchCommands, before.ToolSwitchCommands);
}

// A repeated list replaces the earlier one instead of extending it: layer 1 is dropped and layers
// 2 and 3 remain, so the size is 2 and not 3.
TEST(GCodeFormat, RepeatedListElementsLastWins)
{
    ParametersGCode const read =
        ReadGCode("<PreLayerCommandsGroup><Layer><LayerNumber>1</LayerNumber></Layer></PreLayerCommandsGroup>"
                  "<PreLayerCommandsGroup><Layer><LayerNumber>2</LayerNumber></Layer><Layer><LayerNumber>3</"
                  "LayerNumber></Layer>"
                  "</PreLayerCommandsGroup>"
                  "<ToolSwitchCommands><Tool><ToolNumber>1</ToolNumber></Tool></ToolSwitchCommands>"
                  "<ToolSwitchCommands><Tool><ToolNumber>4</ToolNumber><PreLayerCommandsGroup><Layer>"
                  "<LayerNumber>6</LayerNumber><Commands><Line>T1</Line></Commands></Layer></"
                  "PreLayerCommandsGroup></Tool>"
                  "</ToolSwitchCommands>");
    ASSERT_EQ(read.PreLayerCommandsGroup.size(), 2u);
    EXPECT_EQ(read.PreLayerCommandsGroup[1].LayerNumber, 3u);
    ASSERT_EQ(read.ToolSwitchCommands.size(), 1u);
    // The number in the file is taken as it is on reading, even for the only tool. Numbering by
    // position happens when writing.
    EXPECT_EQ(read.ToolSwitchCommands[0].ToolNumber, 4u);
    ASSERT_EQ(read.ToolSwitchCommands[0].PreLayerCommandsGroup.size(), 1u);
    EXPECT_EQ(read.ToolSwitchCommands[0].PreLayerCommandsGroup[0].Commands, std::vector<std::string>{"T1"});
}

TEST(GCodeFormat, ToolSwitchTextsAndFlagsReachTheirTools)
{
    ParametersGCode const read =
        ReadGCode("<UseCustomToolSwitchFrom2>true</UseCustomToolSwitchFrom2><CustomToolSwitchFrom2>G1 "
                  "X0</CustomToolSwitchFrom2>"
                  "<UseCustomToolSwitchTo3>true</UseCustomToolSwitchTo3><CustomToolSwitchTo3><Line>T2</"
                  "Line></CustomToolSwitchTo3>");
    // Element names count tools from 1 and the arrays from 0, so From2 lands at index 1 and To3 at
    // index 2. The other entries must stay unset.
    EXPECT_EQ(read.UseCustomToolSwitchFrom, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(read.UseCustomToolSwitchTo, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(read.CustomToolSwitchFrom.at(1), std::vector<std::string>{"G1 X0"});
    EXPECT_EQ(read.CustomToolSwitchTo.at(2), std::vector<std::string>{"T2"});
    EXPECT_TRUE(read.CustomToolSwitchTo.at(0).empty());
}

// Pins the exact text of the keys. The comparison is by content, so it doesn't matter where the
// strings are stored.
TEST(GCodeFormat, ProfilePropertyKeys)
{
    using namespace GenericBuildParametersFDM::Properties;
    EXPECT_STREQ(ProfileFDMProcessAndMaterial, "GenericFDM.ProfileProcessAndMaterial");
    EXPECT_STREQ(ProfileFDMResolution, "GenericFDM.ProfileResolution");
    EXPECT_STREQ(ProfileFDMToolpathPart, "GenericFDM.ProfileToolpathPart");
    EXPECT_STREQ(ProfileFDMSupport, "GenericFDM.ProfileSupport");
}

TEST(GCodeFormat, ControlBytesXmlCannotCarryAreLeftOutOfTheFile)
{
    // XML cannot hold them, so the writer would refuse the whole document; the G-code stage drops them
    // anyway. Tabs and line breaks are kept; 0x1f is the last byte left out.
    TotalStrategy s;
    // The first literal is split before the 5 because a hex escape takes every hex digit that
    // follows, so \x1b5 would be read as one escape. Without its three control bytes the line is
    // "G1 X5". The line break in the last entry survives because a Line child is not split.
    s.General.GCode.CustomHeader = {"G1\x01 X\x1b"
                                    "5\x1f",
                                    "A\tB", "C\nD"};
    std::string const xml = WriteStrategy(s, Units::Millimeter);
    ASSERT_FALSE(xml.empty());
    TotalStrategy read;
    ASSERT_TRUE(ReadStrategy(xml, read, Units::Millimeter));
    EXPECT_EQ(read.General.GCode.CustomHeader, (std::vector<std::string>{"G1 X5", "A\tB", "C\nD"}));
}

TEST(GCodeFormat, ALineTheWriterRefusesFailsTheListEvenWhenLaterLinesGoThrough)
{
    // The writer refuses the first line's tag; the second line is written, and the list must still
    // report the loss instead of a complete file.
    std::vector<std::string> lines = {"G28", "G1 X5"};
    GenericBuildParametersFDM::CustomGCodeHandler handler("CustomHeader", lines);
    // The refusal is tried at the opening and at the closing tag, since either one failing must
    // make the whole list report failure.
    for (auto at : {saxtest::FailingTagWriter::At::Start, saxtest::FailingTagWriter::At::End})
    {
        saxtest::FailingTagWriter refusing("Line", at);
        EXPECT_FALSE(handler._WriteValue(refusing)) << int(at);
    }
    // The counter-check: this writer waits for a name that never occurs, so it refuses nothing and
    // the same handler must succeed. That ties the failures above to the refused tag.
    saxtest::FailingTagWriter fine("NoSuchElement", saxtest::FailingTagWriter::At::Start);
    EXPECT_TRUE(handler._WriteValue(fine));
}
