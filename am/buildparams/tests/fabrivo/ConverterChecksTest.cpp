// Checks of the converter's results by closed forms and by a G-code parser nobody here wrote:
// extrusion per length and feed rate of the G-code settings over a table of profiles, and the
// idle-override, fan and bed lines read by Printrun's gcoder.

#include "ConverterSupport.h"

#include "../BuildParamsTestSupport.h"
#include "../fdm/DocumentChecks.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include <cmath>
#include <sstream>

using namespace ConverterTest;

namespace
{

struct ClosedFormRow
{
    double layer;       // mm
    double nozzle;      // mm
    double filament;    // mm
    double flow;        // perimeter extrusion factor, %
    double master;      // material master factor, %
    double density;     // infill %
    double speed;       // material print speed, mm/s
    double speedFactor; // perimeter speed factor, %
};

class ClosedForm : public ConverterFixture, public ::testing::WithParamInterface<ClosedFormRow>
{
};

} // namespace

TEST_P(ClosedForm, ExtrusionPerLengthAndFeedRate)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    ClosedFormRow const& r = GetParam();
    auto& extruders = database.GetMachineSettings().ExtruderConfiguration;
    extruders.Nozzle1Diameter = extruders.Nozzle2Diameter = r.nozzle;
    auto& pla = Material("PLA");
    pla.DiameterFilament = r.filament;
    pla.MasterExtrusionFactor = r.master;
    pla.PrintSpeed = r.speed;
    database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
    profile.Slicing->Thickness = std::llround(r.layer * 10000.0);
    profile.Strategy->Perimeter.Extrusion.ExtrusionFactor = r.flow;
    profile.Strategy->Perimeter.Extrusion.Speed = r.speedFactor;
    profile.Strategy->Infill.Density = r.density;
    auto const strategy = Convert();
    GCodeParameters g;
    CreateGCodeProfile(g, *strategy);

    double const area = M_PI * r.filament * r.filament / 4.0;
    double const ours = (g.extrusions.contour / 100.0) * g.wireWidth[0] * g.layerHeight /
                        (M_PI * g.filamentWidth[0] * g.filamentWidth[0] / 4.0);
    double const closed = (r.flow * r.master / 10000.0) * r.nozzle * r.layer / area;
    EXPECT_NEAR(ours / closed, 1.0, 1e-6) << ours << " vs " << closed;
    double const feed = 60.0 * r.speed * r.speedFactor / 100.0;
    EXPECT_NEAR(g.speeds.contour / feed, 1.0, 1e-6);
    std::cout << "  h=" << r.layer << " w=" << r.nozzle << " d=" << r.filament << " e/L=" << ours
              << " closed=" << closed << " F=" << g.speeds.contour << " closed=" << feed << "\n";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ClosedForm,
                         ::testing::Values(ClosedFormRow{0.1, 0.4, 1.75, 100, 100, 20, 30, 100},
                                           ClosedFormRow{0.2, 0.4, 1.75, 95, 105, 100, 40, 80},
                                           ClosedFormRow{0.3, 0.6, 2.85, 110, 90, 20, 25, 120},
                                           ClosedFormRow{0.2, 0.6, 1.75, 100, 100, 100, 60, 50},
                                           ClosedFormRow{0.15, 0.4, 2.85, 102.5, 97.5, 20, 35, 100}));

TEST_F(ConverterFixture, WrittenCodesParseWithGcoder)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    if (BuildParamsTest::Python().empty() ||
        TrevTest::RunTool(BuildParamsTest::Python() + " -c 'import printrun.gcoder'").status != 0)
        GTEST_SKIP() << "python3 printrun.gcoder (Debian printcore) is not installed";
    for (char const* name : {"PLA", "PETG"})
    {
        auto& m = Material(name);
        m.IdleOverride.Enabled = true;
        m.IdleOverride.IdleTemperature = 150.0;
        m.IdleOverride.RetractionDistance = 30000;
        m.IdleOverride.RetractionSpeed = 25.0;
    }
    Material("PLA").BedTemperatureControl.DataPoints = {{65.0, 0.0, true}, {55.0, 50.0, false}};
    Material("PETG").CoolingStrategy.FanControl.DataPoints = {{75.0, 10.0}};
    settings.UseNozzle2 = true;
    settings.UseBed = true;
    auto const t = Convert(1, 20);
    auto const& code = t->General.GCode;
    std::vector<std::string> lines;
    for (auto const* list : {&code.CustomToolSwitchFrom[0], &code.CustomToolSwitchTo[0],
                             &code.CustomToolSwitchFrom[1], &code.CustomToolSwitchTo[1]})
        lines.insert(lines.end(), list->begin(), list->end());
    for (auto const& entry : code.PreLayerCommandsGroup)
        lines.insert(lines.end(), entry.Commands.begin(), entry.Commands.end());
    for (auto const& tool : code.ToolSwitchCommands)
        for (auto const& entry : tool.PreLayerCommandsGroup)
            lines.insert(lines.end(), entry.Commands.begin(), entry.Commands.end());
    std::string text;
    for (auto const& line : lines)
        text += line + "\n";
    std::string const path = TrevTest::ScratchPath("codes.gcode");
    TrevTest::WriteBytes(path, text);
    auto const parsed =
        TrevTest::RunTool(BuildParamsTest::Python() + " " +
                          StrategyFormatTest::TestDataScript("parse_gcode_lines.py") + " '" + path + "'");
    ASSERT_EQ(parsed.status, 0) << parsed.output;
    std::string const expected = "M104 S=150\nG92 E=0\nG1 E=-3 F=1500\n"   // leaving nozzle 1
                                 "G0 X=10 Y=20.5 F=2400\nT1\nM109 S=235\n" // park, then nozzle 2 heats
                                 "G92 E=0\nG1 E=3 F=1500\n"                // arriving at nozzle 1
                                 "M104 S=150\nG92 E=0\nG1 E=-3 F=1500\n"   // leaving nozzle 2
                                 "G0 X=10 Y=20.5 F=2400\nT0\nM109 S=205\n"
                                 "G92 E=0\nG1 E=3 F=1500\n"
                                 "G28 X=0 Y=0\nM190 S=65\nM140 S=55\n" // bed points
                                 "M106 S=191\n";                       // nozzle 2's fan, 75 %
    EXPECT_EQ(parsed.output, expected);
    std::cout << "  gcoder read " << lines.size() << " lines\n";
}
