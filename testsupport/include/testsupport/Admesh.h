#pragma once

// Reading admesh's report of an STL file, the independent check of the mesh tests.

#include "testsupport/Command.h"

#include <regex>
#include <string>

namespace TrevTest
{

/// The integer in column `column` (0: "Original", 1: "Final") of the report line starting with `label`,
/// or -1 when the report has no such line.
inline long AdmeshFigure(std::string const& report, std::string const& label, int column = 0)
{
    std::string pattern = label + R"(\s*:)";
    pattern += R"(\s*(-?\d+))";
    for (int c = 1; c <= column; ++c)
        pattern += R"(\s+(-?\d+))";
    std::smatch m;
    if (std::regex_search(report, m, std::regex(pattern)))
        return std::stol(m[column + 1]);
    return -1;
}

/// What admesh reports of a file; integer figures are -1 where the report lacks them.
struct AdmeshReport
{
    bool hasExtents = false; // the "Size" block was found
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    long facets = -1;
    long disconnectedEdges[3] = {-1, -1, -1}; // facets with 1, 2 and 3 disconnected edges ("Original")
    long disconnectedFacets = -1;             // "Total disconnected facets" ("Original")
    long parts = -1;
    long backwardsEdges = -1;
    long normalsFixed = -1;
    bool hasVolume = false;
    double volume = 0;
};

/// Reads the figures of an admesh report.
inline AdmeshReport ParseAdmeshReport(std::string const& text)
{
    AdmeshReport r;
    std::smatch m;
    char const axes[3] = {'X', 'Y', 'Z'};
    r.hasExtents = true;
    for (int a = 0; a < 3; ++a)
    {
        std::regex const re(std::string("Min ") + axes[a] + R"( =\s*(-?[0-9.]+), Max )" + axes[a] +
                            R"( =\s*(-?[0-9.]+))");
        if (!std::regex_search(text, m, re))
        {
            r.hasExtents = false;
            break;
        }
        r.min[a] = std::stod(m[1]);
        r.max[a] = std::stod(m[2]);
    }
    r.facets = AdmeshFigure(text, "Number of facets");
    r.disconnectedEdges[0] = AdmeshFigure(text, "Facets with 1 disconnected edge");
    r.disconnectedEdges[1] = AdmeshFigure(text, "Facets with 2 disconnected edges");
    r.disconnectedEdges[2] = AdmeshFigure(text, "Facets with 3 disconnected edges");
    r.disconnectedFacets = AdmeshFigure(text, "Total disconnected facets");
    r.parts = AdmeshFigure(text, "Number of parts");
    r.backwardsEdges = AdmeshFigure(text, "Backwards edges");
    r.normalsFixed = AdmeshFigure(text, "Normals fixed");
    if (std::regex_search(text, m, std::regex(R"(Volume\s*:\s*(-?[0-9.]+))")))
    {
        r.hasVolume = true;
        r.volume = std::stod(m[1]);
    }
    return r;
}

/// Runs admesh with `options` on the file and returns its whole report (stdout and stderr) in `report`;
/// the exit status is the result.
inline int RunAdmesh(std::string const& path, std::string* report, std::string const& options = "")
{
    return RunCommand("admesh " + (options.empty() ? "" : options + " ") + "'" + path + "' 2>&1", report);
}

} // namespace TrevTest
