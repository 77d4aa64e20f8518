// The converter's idle-override, fan and bed lines read by a G-code parser nobody here wrote: Printrun's
// gcoder.

#include "fabrivo/ConverterSupport.h"

#include "BuildParamsTestSupport.h"
#include "fdm/DocumentChecks.h"

#include <string>
#include <vector>

using namespace ConverterTest;

TEST_F(ConverterFixture, WrittenCodesParseWithGcoder)
{
    // With 10000 internal units to the millimetre, the retraction distance of 30000 set below
    // becomes 3 mm, read back as E=-3 on leaving a nozzle and E=3 on arriving.
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    // An empty interpreter path is tested first, so no command is started without one. A missing
    // parser fails the test instead of skipping it.
    if (BuildParamsTest::Python().empty() ||
        TrevTest::RunTool(BuildParamsTest::Python() + " -c 'import printrun.gcoder'").status != 0)
        FAIL() << "python3 printrun.gcoder is not installed (bench/references/run.sh installs printcore)";
    for (char const* name : {"PLA", "PETG"})
    {
        auto& m = Material(name);
        m.IdleOverride.Enabled = true;
        m.IdleOverride.IdleTemperature = 150.0;
        m.IdleOverride.RetractionDistance = 30000;
        // The speed is per second but a G-code feed rate is per minute: 25 * 60 gives the expected
        // F=1500.
        m.IdleOverride.RetractionSpeed = 25.0;
    }
    // The flag selects the waiting command: 65 with true is expected as M190, 55 with false as
    // M140.
    Material("PLA").BedTemperatureControl.DataPoints = {{65.0, 0.0, true}, {55.0, 50.0, false}};
    // A fan value of 75 percent is scaled to 255: 0.75 * 255 = 191.25, expected as S=191.
    Material("PETG").CoolingStrategy.FanControl.DataPoints = {{75.0, 10.0}};
    settings.UseNozzle2 = true;
    settings.UseBed = true;
    auto const t = Convert(1, 20);
    auto const& code = t->General.GCode;
    std::vector<std::string> lines;
    // The expected text depends on this order: both switch lists of the first nozzle, then both of
    // the second, followed by the common layer commands and last the ones of each tool.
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
    // Stops here with the script's own output, since comparing the text of a failed run would only
    // hide the cause.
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
