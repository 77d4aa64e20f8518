// The default and regenerated header and footer, their tags and the profile properties.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/gcode/GCodeHeaderFooter.h"
#include "am/buildparams/gcode/GCodeParameters.h"

#include "am/common/properties/PersistentProperties.h"

#include <gtest/gtest.h>

using namespace BuildParamsTest;

namespace
{

using Strings = std::vector<std::string>;

std::vector<std::string> Texts(std::vector<GCodeRichLine> const& lines)
{
    std::vector<std::string> texts;
    for (GCodeRichLine const& line : lines)
        texts.push_back(line.text);
    return texts;
}

std::vector<eGCodeCommand> Kinds(std::vector<GCodeRichLine> const& lines)
{
    std::vector<eGCodeCommand> kinds;
    for (GCodeRichLine const& line : lines)
        kinds.push_back(line.command);
    return kinds;
}

} // namespace

TEST(GCodeHeaderFooter, DefaultListsHoldTheirLinesAndKindsInOrder)
{
    std::vector<GCodeRichLine> header{"old line"};
    InitHeader(header);
    EXPECT_EQ(Texts(header), (Strings{"M104 S%%TemperatureNozzle1%% T0", "M104 S%%TemperatureNozzle2%% T1",
                                      "M104 S%%TemperatureNozzle3%% T2", "M140 S%%TemperatureBed%%", "M82", "M116",
                                      "M106 S0", "G21", "G90", "G28 X0 Y0", "G28 Z0", "G92 X0 Y0 Z0 E0",
                                      "G1 Z%%ZStart%%", "G92 E0", "G1 F200 E3", "G92 E0"}));
    using K = eGCodeCommand;
    EXPECT_EQ(Kinds(header), (std::vector<K>{K::SetNozzleTemperature, K::SetNozzleTemperature, K::SetNozzleTemperature,
                                             K::SetBedTemperature, K::AbsoluteExtrusion, K::WaitTemperatures, K::FanOff,
                                             K::UnitsMillimetres, K::AbsolutePositioning, K::HomeXY, K::HomeZ,
                                             K::ResetAllAxes, K::Text, K::ResetExtruder, K::Text, K::ResetExtruder}));
    EXPECT_TRUE(header[11].resetsX && header[11].resetsE);

    std::vector<GCodeRichLine> footer{"a", "b"};
    InitFooter(footer);
    EXPECT_EQ(Texts(footer), (Strings{"M104 S0 T0", "M104 S0 T1", "M104 S0 T2", "M140 S0", "G91", "G1 E-1 F300",
                                      "G28 X0 Y0", "M84", "G90", "G28 X0 Y0"}));
    EXPECT_EQ(footer[7].command, K::MotorsOff);
}

TEST(GCodeHeaderFooter, TaggedPropertiesAreNamesBetweenDoublePercentSigns)
{
    EXPECT_EQ(GetTaggedProperty("ZStart"), "%%ZStart%%");
    EXPECT_EQ(GetTaggedProperty(""), "%%%%");
}

// One setting of the temperatures and waits, and the header and footer that update makes of it.
struct UpdateRow
{
    char const* what;
    std::array<std::int64_t, 3> nozzles;
    std::int64_t bed;
    bool waitNozzle;
    bool waitBed;
    Strings header;
    Strings footer;
};

Strings const kFixedHeader = {"M82", "M106 S0", "G21", "G90", "G28 X0 Y0", "G28 Z0", "G92 X0 Y0 Z0 E0",
                              "G1 Z%%ZStart%% F180", "G92 E0"};
Strings const kFixedFooter = {"G91", "G1 E-1 F300", "G28 X0 Y0", "M84", "G90", "G28 X0 Y0"};

Strings Join(Strings front, Strings const& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

class GCodeHeaderFooterUpdate : public ::testing::TestWithParam<UpdateRow>
{
};

TEST_P(GCodeHeaderFooterUpdate, HeatsWaitsForAndSwitchesOffOnlyWhatHasATemperature)
{
    UpdateRow const& row = GetParam();
    GCodeParameters p;
    p.nozzleTemperature = row.nozzles;
    p.bedTemperature = row.bed;
    p.waitForNozzleTemperature = row.waitNozzle;
    p.waitForBedTemperature = row.waitBed;
    std::string const startBefore = p.GetCustomGCodeMultiLine();
    p.update();
    EXPECT_EQ(Texts(p.headerLines), row.header);
    EXPECT_EQ(Texts(p.footerLines), row.footer);
    EXPECT_EQ(p.GetCustomGCodeMultiLine(), startBefore); // the custom code stays
    EXPECT_EQ(p.customEndLines.size(), 10u);
    p.update(); // every run starts afresh
    EXPECT_EQ(Texts(p.headerLines), row.header);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GCodeHeaderFooterUpdate,
    ::testing::Values(
        UpdateRow{"NothingHeated", {-1, -1, -1}, -1, true, true, kFixedHeader, kFixedFooter},
        UpdateRow{"Defaults",
                  {235, 235, 235},
                  65,
                  false,
                  false,
                  Join({"M104 S%%TemperatureNozzle1%% T0", "M104 S%%TemperatureNozzle2%% T1",
                        "M104 S%%TemperatureNozzle3%% T2", "M140 S%%TemperatureBed%%"},
                       kFixedHeader),
                  Join({"M104 S0 T0", "M104 S0 T1", "M104 S0 T2", "M140 S0"}, kFixedFooter)},
        UpdateRow{"SecondNozzleWaited",
                  {-1, 210, -1},
                  -1,
                  true,
                  false,
                  Join({"M104 S%%TemperatureNozzle2%% T1", "M109 S%%TemperatureNozzle2%% T1"}, kFixedHeader),
                  Join({"M104 S0 T1"}, kFixedFooter)},
        UpdateRow{"BedWaited",
                  {200, -1, -1},
                  60,
                  false,
                  true,
                  Join({"M104 S%%TemperatureNozzle1%% T0", "M140 S%%TemperatureBed%%", "M190 S%%TemperatureBed%%"},
                       kFixedHeader),
                  Join({"M104 S0 T0", "M140 S0"}, kFixedFooter)}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(GCodeHeaderFooter, ProfilePropertiesPublishTheValuesAndReplaceEarlierOnes)
{
    GCodeParameters p;
    p.zStart = 0;
    p.nozzleTemperature = {210, -1, -7};
    PersistentProperties properties;
    AddProfileProperties(p, properties);
    EXPECT_EQ(*properties.GetProperty<std::string>("ZStart"), "0");
    EXPECT_EQ(*properties.GetProperty<std::string>("TemperatureNozzle1"), "210");
    EXPECT_EQ(*properties.GetProperty<std::string>("TemperatureNozzle2"), "-1");
    EXPECT_EQ(*properties.GetProperty<std::string>("TemperatureNozzle3"), "-7");
    EXPECT_EQ(*properties.GetProperty<std::string>("TemperatureBed"), "65");

    p.zStart = 125.8f;
    p.bedTemperature = 70;
    AddProfileProperties(p, properties);
    std::vector<std::string const*> zStarts;
    properties.GetProperties<std::string>("ZStart", zStarts);
    ASSERT_EQ(zStarts.size(), 1u);
    EXPECT_EQ(*zStarts[0], "125.8");
    EXPECT_EQ(*properties.GetProperty<std::string>("TemperatureBed"), "70");
}
