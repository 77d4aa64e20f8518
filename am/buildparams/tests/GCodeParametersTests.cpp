// The G-code settings: defaults, per-part records, layer codes, multi-line texts and G-code lines.

#include "am/buildparams/gcode/GCodeParameters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

std::vector<std::string> Texts(std::vector<GCodeRichLine> const& lines)
{
    std::vector<std::string> texts;
    for (GCodeRichLine const& line : lines)
        texts.push_back(line.text);
    return texts;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(GCodeParameters, ConstructionGivesTheDefaultsOfEveryGroup)
{
    GCodeParameters const p;
    EXPECT_EQ(p.speeds.jump, 2300);
    EXPECT_EQ(p.speeds.downskinContour, 600);
    EXPECT_EQ(p.speeds.retractionRestart, p.speeds.retraction);
    EXPECT_EQ(p.speeds.firstLayers, 100);
    EXPECT_EQ(p.extrusions.spare, 100);
    EXPECT_EQ(p.zOffsets.raftFollowing, 0);
    EXPECT_EQ(p.layerPrintingTime.minimalSpeed, 100);
    EXPECT_FLOAT_EQ(p.zStart, 125.8f);
    EXPECT_EQ(p.nozzleTemperature, (std::array<std::int64_t, 3>{235, 235, 235}));
    EXPECT_EQ(p.bedTemperature, 65);
    EXPECT_EQ(p.finalRaftLayerTemperature, 235);
    EXPECT_TRUE(p.useFinalRaftLayerTemperature);
    EXPECT_EQ(p.nozzleSize[2], 0.5f);
    EXPECT_EQ(p.filamentWidth[0], 1.75f);
    EXPECT_EQ(p.wireWidth[1], 0.0f);
    EXPECT_EQ(p.hopHeight[0], 0.5f);
    EXPECT_EQ(p.retractionThreshold[2], 10.0f);
    EXPECT_EQ(p.firstLayersPercentage, 100.0f);
    EXPECT_FALSE(p.brimEnabled);
    EXPECT_EQ(p.headerLines.size(), 16u);
    EXPECT_EQ(Texts(p.customStartLines), Texts(p.headerLines));
    EXPECT_EQ(p.footerLines.size(), 10u);
    EXPECT_EQ(Texts(p.customEndLines), Texts(p.footerLines));
}

TEST(GCodeParameters, InitResetsTheMachineSettingsAndKeepsTheRest)
{
    GCodeParameters p;
    p.speeds.hatch = 1;
    p.SetSpeeds(3, p.speeds);
    p.brimEnabled = true;
    p.raftFollowingHeight = 0.3f;
    p.useFinalRaftLayerTemperature = false;
    p.AddAdditionalCodes("block", {"M1"});
    p.AddPreLayer({"M400"}, 2);
    p.raftEnabled = true;
    p.nozzleTemperature[1] = -1;
    p.zStart = 3;
    p.hopEnabled[2] = true;
    p.useCustomToolSwitchTo[0] = true;
    p.customStartLines.clear();
    p.postLayerLines[4].emplace_back("M117");

    p.init();
    EXPECT_EQ(p.speeds.hatch, 1);
    EXPECT_EQ(p.GetSpeeds(3).hatch, 1);
    EXPECT_TRUE(p.brimEnabled);
    EXPECT_EQ(p.raftFollowingHeight, 0.3f);
    EXPECT_FALSE(p.useFinalRaftLayerTemperature);
    EXPECT_EQ(p.GetAdditionalCodes().size(), 1u);
    EXPECT_EQ(Texts(p.GetPreLayer(2)), Strings{"M400"});
    EXPECT_FALSE(p.raftEnabled);
    EXPECT_EQ(p.nozzleTemperature[1], 235);
    EXPECT_FLOAT_EQ(p.zStart, 125.8f);
    EXPECT_FALSE(p.hopEnabled[2]);
    EXPECT_FALSE(p.useCustomToolSwitchTo[0]);
    EXPECT_EQ(p.customStartLines.size(), 16u);
    ASSERT_EQ(p.postLayerLines.size(), 1u); // the after-layer codes are the single "G92 E0" again
    ASSERT_EQ(p.GetPostLayer(7).size(), 1u);
    EXPECT_EQ(p.GetPostLayer(7)[0].text, "G92 E0");
    EXPECT_TRUE(p.GetPostLayer(7)[0].resetsE);
    EXPECT_EQ(Texts(p.GetPostLayer(0)), Strings{"G92 E0"});
}

TEST(GCodeParameters, RecordLookupTakesTheExactIndexOrTheDefault)
{
    GCodeParameters p;
    GCodeParameters::Speeds s;
    s.contour = 1;
    p.SetSpeeds(0, s);
    s.contour = 4;
    p.SetSpeeds(4, s);
    s.contour = 6;
    p.SetSpeeds(6, s);
    s.contour = -1;
    p.SetSpeeds(-1, s); // stored, never returned
    EXPECT_EQ(p.GetSpeeds(-1).contour, 1500);
    EXPECT_EQ(p.GetSpeeds(0).contour, 1);
    EXPECT_EQ(p.GetSpeeds(5).contour, 1500); // no nearest key
    EXPECT_EQ(p.GetSpeeds(6).contour, 6);
    s.contour = 66;
    p.SetSpeeds(6, s);
    EXPECT_EQ(p.GetSpeeds(6).contour, 66);

    GCodeParameters::Extrusions e;
    e.hatch = 50;
    p.SetExtrusions(2, e);
    EXPECT_EQ(p.GetExtrusions(2).hatch, 50);
    EXPECT_EQ(p.GetExtrusions(1).hatch, 100);
    GCodeParameters::ZOffsets z;
    z.brim = 0.2f;
    p.SetZOffsets(9, z);
    EXPECT_EQ(p.GetZOffsets(9).brim, 0.2f);
    EXPECT_EQ(p.GetZOffsets(-1).brim, 0.0f);
}

TEST(GCodeParameters, LayerCodesPutTheEveryLayerCodesFirstBeforeAndLastAfterALayer)
{
    GCodeParameters p;
    p.AddPreLayer({}, 5);
    EXPECT_EQ(p.preLayerLines.count(5), 0u);
    p.AddPreLayer({"A"}, 0);
    p.AddPreLayer({"B"}, 3);
    p.AddPreLayer({"B2"}, 3);
    EXPECT_EQ(Texts(p.GetPreLayer(3)), (Strings{"A", "B", "B2"}));
    EXPECT_EQ(Texts(p.GetPreLayer(2)), Strings{"A"});
    EXPECT_EQ(Texts(p.GetPreLayer(0)), Strings{"A"});

    p.postLayerLines.clear();
    p.postLayerLines[0].emplace_back("C");
    p.postLayerLines[3].emplace_back("D");
    EXPECT_EQ(Texts(p.GetPostLayer(3)), (Strings{"D", "C"}));
    EXPECT_EQ(Texts(p.GetPostLayer(0)), Strings{"C"});

    p.AddToolSwitchCommands(1, 10, {"T1", "M109"});
    p.AddToolSwitchCommands(1, 10, {"G4"});
    p.AddToolSwitchCommands(2, 1, {});
    EXPECT_EQ(Texts(p.toolSwitchLines[1][10]), (Strings{"T1", "M109", "G4"}));
    EXPECT_EQ(p.toolSwitchLines.count(2), 0u);
}

TEST(GCodeParameters, NozzleArraysRefuseAFourthNozzleAndLeaveEverythingUnchanged)
{
    GCodeParameters p;
    p.SetNozzleSize(0.4f, 1);
    EXPECT_EQ(p.nozzleSize[1], 0.4f);
    EXPECT_EQ(p.wireWidth[1], 0.4f);
    p.SetNozzleSize(0.6f, 1);
    EXPECT_EQ(p.nozzleSize[1], 0.6f);
    EXPECT_EQ(p.wireWidth[1], 0.4f); // set once

    GCodeParameters const before = p;
    EXPECT_THROW(p.SetFilamentWidth(2.85f, 3), std::out_of_range);
    EXPECT_THROW(p.SetNozzleSize(0.8f, -1), std::out_of_range);
    EXPECT_THROW(p.SetCustomToolSwitchToNozzleMultiLine("T3", 3), std::out_of_range);
    EXPECT_THROW(p.GetCustomToolSwitchFromNozzleMultiLine(7), std::out_of_range);
    EXPECT_EQ(p.filamentWidth, before.filamentWidth);
    EXPECT_EQ(p.nozzleSize, before.nozzleSize);
    try
    {
        p.SetFilamentWidth(1.0f, 3);
    }
    catch (std::out_of_range const& e)
    {
        EXPECT_STREQ(e.what(), "array::at");
    }
}

TEST(GCodeParameters, MultiLineTextsSplitAtSeparatorsWithoutEmptyLines)
{
    GCodeParameters p;
    p.SetCustomGCodeMultiLine(";;G28;;M84;");
    EXPECT_EQ(Texts(p.customStartLines), (Strings{"G28", "M84"}));
    EXPECT_EQ(p.GetCustomGCodeMultiLine(), "G28;M84;");
    p.SetCustomEndGCodeMultiLine(" G1 X0 ; M84");
    EXPECT_EQ(Texts(p.customEndLines), (Strings{" G1 X0 ", " M84"})); // blanks stay
    p.SetCustomToolSwitchFromNozzleMultiLine("T0;G4 P0;", 2);
    EXPECT_EQ(p.GetCustomToolSwitchFromNozzleMultiLine(2), "T0;G4 P0;");
    EXPECT_EQ(p.GetCustomToolSwitchFromNozzleMultiLine(0), "");
    p.SetCustomToolSwitchToNozzleMultiLine(";T1;;M109 S210", 1);
    EXPECT_EQ(Texts(p.customToolSwitchToLines[1]), (Strings{"T1", "M109 S210"}));
    EXPECT_EQ(p.GetCustomToolSwitchToNozzleMultiLine(1), "T1;M109 S210;");
    EXPECT_TRUE(p.customToolSwitchFromLines[1].empty()); // the other list of the nozzle stays

    p.AddAdditionalCodes("block", {"M1"});
    p.AddAdditionalCodes("block", {"M2", "M3"}); // replaces the block of that name
    p.AddAdditionalCodes("other", {});
    ASSERT_EQ(p.GetAdditionalCodes().size(), 2u);
    EXPECT_EQ(p.GetAdditionalCodes().at("block"), (Strings{"M2", "M3"}));
}

// A stored text with line breaks or control bytes: what each way into a list of lines makes of it.
struct CleanRow
{
    char const* what;
    std::string text;
    Strings separated; // SeparateMultiLine with ';'
    Strings stored;    // GetGCodeLines of the text as one stored string
};

class GCodeLineCleaning : public ::testing::TestWithParam<CleanRow>
{
};

TEST_P(GCodeLineCleaning, LineBreaksSplitAndControlBytesAreDropped)
{
    CleanRow const& row = GetParam();
    std::vector<GCodeRichLine> lines{"old"};
    SeparateMultiLine(lines, row.text, ';');
    EXPECT_EQ(Texts(lines), row.separated);
    Strings strings{"old"};
    SeparateMultiLine(strings, row.text);
    EXPECT_EQ(strings, row.separated);
    EXPECT_EQ(Texts(GetGCodeLines({row.text})), row.stored);
    for (GCodeRichLine const& line : GetGCodeLines({row.text}))
        EXPECT_EQ(line.command, eGCodeCommand::Text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GCodeLineCleaning,
    ::testing::Values(
        CleanRow{"PlainLineStaysByteForByte", "G1 X1 ; move", {"G1 X1 ", " move"}, {"G1 X1 ; move"}},
        CleanRow{"EmptyStoredLineStays", "", {}, {""}},
        CleanRow{"TabIsKept", "G1\tX1", {"G1\tX1"}, {"G1\tX1"}},
        CleanRow{"LineFeedSplits", "G28\nM84", {"G28", "M84"}, {"G28", "M84"}},
        CleanRow{"CarriageReturnLineFeedSplitsWithoutEmptyPieces",
                 "G28\r\n\r\nM84\r\n",
                 {"G28", "M84"},
                 {"G28", "M84"}},
        CleanRow{"ControlBytesAreDropped",
                 std::string("M1\x01\x7f"
                             "17 hi\x1b",
                             10),
                 {"M117 hi"},
                 {"M117 hi"}},
        CleanRow{"NulIsDropped",
                 std::string("G9\0"
                             "0",
                             4),
                 {"G90"},
                 {"G90"}},
        CleanRow{"OnlyControlBytesGiveNothing", "\x02\x03", {}, {}}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(GCodeRichLine, KindsGiveTheirFixedTextsAndResetFlags)
{
    GCodeRichLine const all(eGCodeCommand::ResetAllAxes, std::string("anything"));
    EXPECT_EQ(all.text, "G92 X0 Y0 Z0 E0");
    EXPECT_TRUE(all.resetsX && all.resetsY && all.resetsZ && all.resetsE);
    GCodeRichLine const bed(eGCodeCommand::SetBedTemperature, std::string("M140 S60"));
    EXPECT_EQ(bed.text, "M140 S60");
    EXPECT_FALSE(bed.resetsX || bed.resetsY || bed.resetsZ || bed.resetsE);
    GCodeRichLine const e(eGCodeCommand::ResetExtruder, std::string());
    EXPECT_TRUE(e.resetsE && !e.resetsX);
    EXPECT_EQ(GCodeRichLine(eGCodeCommand::WaitTemperatures, std::string()).text, "M116");
    EXPECT_EQ(GCodeRichLine(eGCodeCommand::FanOn, std::string()).text, "M106 S255");
    EXPECT_EQ(GCodeRichLine(static_cast<eGCodeCommand>(40), std::string("x")).text, "x");

    GCodeRichLine line("G1");
    InitCommand(line, eGCodeCommand::HomeAll);
    EXPECT_EQ(line.text, "G28");
    EXPECT_EQ(line.command, eGCodeCommand::Text); // the kind of the line stays
    std::string const& asText = line;
    EXPECT_EQ(asText, "G28");
}

TEST(GCodeRichLine, ACopiedLineOwnsItsOwnState)
{
    GCodeState state;
    EXPECT_EQ(state.x, 3.4028235e38f);
    EXPECT_EQ(state.nozzle, 9223372036854775807LL);
    state.x = 1;
    auto original = std::make_unique<GCodeRichLine>(eGCodeCommand::HomeZ, state);
    EXPECT_EQ(original->text, "G28 Z0");
    GCodeRichLine copy = *original;
    ASSERT_TRUE(copy.state.has_value());
    copy.state->x = 2;
    EXPECT_EQ(original->state->x, 1);
    original.reset();
    EXPECT_EQ(copy.state->x, 2);
}

TEST(GCodeParameters, CopiesAreDeep)
{
    GCodeParameters p;
    p.AddToolSwitchCommands(0, 1, {GCodeRichLine(eGCodeCommand::Text, GCodeState())});
    GCodeParameters copy = p;
    copy.toolSwitchLines[0][1][0].state->z = 9;
    copy.headerLines.clear();
    EXPECT_EQ(p.toolSwitchLines[0][1][0].state->z, GCodeState::kNoValue);
    EXPECT_EQ(p.headerLines.size(), 16u);
    GCodeParameters assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.headerLines.empty());
}
