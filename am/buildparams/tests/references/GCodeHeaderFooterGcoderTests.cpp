// The resolved default and regenerated header and footer read line by line with Printrun's gcoder.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/gcode/GCodeHeaderFooter.h"
#include "am/buildparams/gcode/GCodeParameters.h"

#include "am/common/properties/PersistentProperties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace BuildParamsTest;

namespace
{

using Strings = std::vector<std::string>;

// Every "%%name%%" of the lines replaced by the published property of that name.
Strings Resolve(std::vector<GCodeRichLine> const& lines, PersistentProperties const& properties)
{
    Strings resolved;
    for (GCodeRichLine const& line : lines)
    {
        std::string text = line.text;
        // The search restarts at the beginning after each replacement, so a placeholder inside an
        // inserted value would be resolved too.
        for (std::size_t at = text.find("%%"); at != std::string::npos; at = text.find("%%"))
        {
            // Starts past the opening marker, so that it is not taken for its own end. A marker
            // without a partner leaves the rest of the line as it stands.
            std::size_t const end = text.find("%%", at + 2);
            if (end == std::string::npos)
                break;
            // In "M104 S%%abc%%" the markers are at 6 and 11: the name is the 3 characters from 8,
            // and the replacement covers 7 characters, both markers included.
            std::string const name = text.substr(at + 2, end - at - 2);
            std::string const* value = properties.GetProperty<std::string>(name);
            // A name without a string property turns into "?", which removes the placeholder and
            // lets the loop move on.
            text.replace(at, end + 2 - at, value != nullptr ? *value : "?");
        }
        resolved.push_back(text);
    }
    return resolved;
}

// gcoder's reading of each line: "command S=<value or None> Z=<value or None>", one per line.
std::string ParseWithGcoder(Strings const& lines)
{
    std::string const path = TrevTest::ScratchPath("lines.gcode");
    std::ostringstream text;
    for (std::string const& line : lines)
        text << line << '\n';
    TrevTest::WriteBytes(path, text.str());
    // The script first parses the lines as one program and asserts that none is lost or added,
    // then reads each by itself. "None" means the letter is absent from the line, which differs
    // from a value of 0; %g drops trailing zeros, so the start height reads 0.3.
    auto const result = RunPython(R"(
import sys, logging
logging.disable(logging.WARNING)
from printrun import gcoder
lines = [l.rstrip('\n') for l in open(sys.argv[1])]
g = gcoder.GCode(lines)  # the whole program parses
assert len(g.lines) == len(lines), (len(g.lines), len(lines))
def fmt(v):
    return 'None' if v is None else ('%g' % v)
for raw in lines:
    l = gcoder.Line(raw)
    bits = gcoder.split(l)
    gcoder.parse_coordinates(l, bits)
    print(l.command, 'S=' + fmt(gcoder.S(l)), 'Z=' + fmt(l.z))
)",
                                  path);
    // Removed before the status is checked, so the scratch file goes away after a failed run too.
    std::remove(path.c_str());
    // A non-fatal check, since googletest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

bool HaveGcoder()
{
    return !Python().empty() && TrevTest::RunTool(Python() + " -c 'from printrun import gcoder'").status == 0;
}

} // namespace

TEST(GCodeHeaderFooter, GcoderReadsTheResolvedDefaultAndRegeneratedListsAsTheTablesSay)
{
    if (!HaveGcoder())
        FAIL() << "Printrun's gcoder is not available (bench/references/run.sh installs printcore)";
    GCodeParameters p;
    p.zStart = 0.3f;
    // The -1 in the middle tells the two kinds of list apart: the default header still emits M104
    // S=-1 for it, while the regenerated one leaves that nozzle out.
    p.nozzleTemperature = {215, -1, 190};
    p.bedTemperature = 60;
    PersistentProperties properties;
    // Properties must be published before Resolve runs, because the header and footer lines take
    // their values from there.
    AddProfileProperties(p, properties);

    EXPECT_EQ(ParseWithGcoder(Resolve(p.headerLines, properties)),
              "M104 S=215 Z=None\nM104 S=-1 Z=None\nM104 S=190 Z=None\nM140 S=60 Z=None\n"
              "M82 S=None Z=None\nM116 S=None Z=None\nM106 S=0 Z=None\nG21 S=None Z=None\nG90 S=None Z=None\n"
              "G28 S=None Z=None\nG28 S=None Z=0\nG92 S=None Z=0\nG1 S=None Z=0.3\nG92 S=None Z=None\n"
              "G1 S=None Z=None\nG92 S=None Z=None\n");
    // The default footer switches off three nozzles, one M104 S=0 for each temperature entry, even
    // the -1.
    EXPECT_EQ(ParseWithGcoder(Resolve(p.footerLines, properties)),
              "M104 S=0 Z=None\nM104 S=0 Z=None\nM104 S=0 Z=None\nM140 S=0 Z=None\nG91 S=None Z=None\n"
              "G1 S=None Z=None\nG28 S=None Z=None\nM84 S=None Z=None\nG90 S=None Z=None\nG28 S=None Z=None\n");

    p.waitForNozzleTemperature = true;
    p.waitForBedTemperature = true;
    // Regenerates both lists from the flags just set. The header then pairs each M104 with a
    // waiting M109 and M140 with M190, and the single M116 of the default is gone.
    p.update();
    AddProfileProperties(p, properties);
    EXPECT_EQ(ParseWithGcoder(Resolve(p.headerLines, properties)),
              "M104 S=215 Z=None\nM109 S=215 Z=None\nM104 S=190 Z=None\nM109 S=190 Z=None\nM140 S=60 Z=None\n"
              "M190 S=60 Z=None\nM82 S=None Z=None\nM106 S=0 Z=None\nG21 S=None Z=None\nG90 S=None Z=None\n"
              "G28 S=None Z=None\nG28 S=None Z=0\nG92 S=None Z=0\nG1 S=None Z=0.3\nG92 S=None Z=None\n");
    // Nine lines instead of ten: only the nozzles at 215 and 190 are switched off now.
    EXPECT_EQ(ParseWithGcoder(Resolve(p.footerLines, properties)),
              "M104 S=0 Z=None\nM104 S=0 Z=None\nM140 S=0 Z=None\nG91 S=None Z=None\nG1 S=None Z=None\n"
              "G28 S=None Z=None\nM84 S=None Z=None\nG90 S=None Z=None\nG28 S=None Z=None\n");
}
