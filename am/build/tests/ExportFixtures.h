/*
 * Builds small slicing projects, runs them through processing and G-code export, and has an
 * external Python checker turn the written file into named figures. A test takes a strategy, makes
 * a project from it, passes that to ProcessAndWrite and then hands the same path to Check, whose
 * map it reads through Number. Processing and export leave their results in the project, so tests
 * can inspect its stacks as well as the file. Dimensions are in millimetres, and the parts sit
 * inside the 0 to 200 box given to the checker.
 */
#pragma once
// The export fixtures: processed projects written as G-code and the figures the checker reads from them.

#include "BuildTestSupport.h"

#include "am/build/OperatorExportGcode.h"
#include "am/build/OperatorProcessing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ExportTest
{
using namespace FDMProcessing;
using namespace BuildTest;

using Figures = std::map<std::string, std::string>;

// A missing key yields a huge negative number instead of throwing, so comparisons with an expected
// value or a lower bound fail; an upper bound alone would accept it. A comma-separated list such
// as "changes" must be read as text, since stod stops at the first comma.
inline double Number(Figures const& f, std::string const& key)
{
    auto it = f.find(key);
    return it == f.end() ? -1e300 : std::stod(it->second);
}

/// The checker's figures of the file (with `gcoder` also Printrun's gcoder's "unparsed"); empty, with a
/// failure, when the checker fails.
inline Figures Check(std::string const& path, double seam = 0, bool gcoder = false)
{
    // The path goes in unquoted, so it should hold no spaces. Width and height are fixed here and
    // do not follow the project's strategy.
    std::string const command = Python() + " " + BUILD_TEST_DIR + "/scripts/check_build_gcode.py " + path +
                                " --width 0.4 --height 0.2 --box 0,200,0,200 --seam " + std::to_string(seam) +
                                (gcoder ? " --gcoder" : "");
    TrevTest::CommandResult const result = TrevTest::RunTool(command);
    Figures figures;
    if (result.status != 0)
    {
        // ADD_FAILURE is used because the fatal ASSERT macros cannot return a value; callers stop
        // on the empty map themselves.
        ADD_FAILURE() << command << "\n" << result.output;
        return figures;
    }
    std::istringstream in(result.output);
    std::string pair;
    // Tokens are split at whitespace and then at their first '=', so values cannot contain spaces;
    // tokens without '=' are skipped and a repeated key keeps its last value.
    while (in >> pair)
        if (auto eq = pair.find('='); eq != std::string::npos)
            figures[pair.substr(0, eq)] = pair.substr(eq + 1);
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is printed.
    std::printf("[ figures  ] %s: %s", path.substr(path.rfind('/') + 1).c_str(), result.output.c_str());
    return figures;
}

/// The strategy of the export fixtures: two perimeters, solid infill, no skins.
inline GenericBuildParametersFDM::TotalStrategy FixtureStrategy()
{
    GenericBuildParametersFDM::TotalStrategy s = Strategy();
    s.ToolpathPart.Down.NumLayers = 0;
    s.ToolpathPart.Up.NumLayers = 0;
    s.ToolpathPart.Volume.LineDistance = 100;
    return s;
}

inline bool ProcessAndWrite(BuildProject& project, std::string const& path, bool globalSupport = false)
{
    OperatorProcessing processing;
    processing.SetProject(&project);
    OperatorProcessing::Options options;
    options.m_globalSupport = globalSupport;
    processing.SetOptions(options);
    // Returning here leaves any earlier file at the path untouched, so a test that expects no file
    // removes it first. Exceptions pass through to the caller.
    if (!processing.Operate(nullptr))
        return false;
    OperatorExportGcode exporter;
    exporter.SetProject(&project);
    return exporter.WriteFile(path);
}

inline BuildProject Cube(GenericBuildParametersFDM::TotalStrategy const& strategy)
{
    BuildProject project;
    project.m_strategy = strategy;
    project.m_instances.push_back(Instance(Block(90, 90, 20, 20), strategy));
    return project;
}

struct AdhesionCase
{
    // Becomes part of file names and the gtest parameter name, so it must be unique and
    // alphanumeric.
    char const* name;
    std::function<void(GenericBuildParametersFDM::ParametersSupportAndRaft&)> set;
    // Expected height of the first printed layer in mm: 0.2, or the base thickness of 0.3 with a
    // raft.
    double zFirst;
};

/// The adhesion cases of the cube export: none, raft, brim and skirt.
inline std::vector<AdhesionCase> AdhesionCases()
{
    return {AdhesionCase{"none", [](auto&) {}, 0.2},
            AdhesionCase{"raft",
                         [](auto& sr) {
                             sr.AdhesionStrategy =
                                 GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Raft;
                             sr.Raft.Enabled = true;
                             sr.Raft.NumFollowing = 2;
                             sr.Raft.Base.Thickness = Mm(0.3);
                             sr.Raft.Following.Thickness = Mm(0.25);
                             sr.Raft.Base.Extension = Mm(2);
                             sr.Raft.Following.Extension = Mm(1);
                         },
                         0.3},
            AdhesionCase{"brim",
                         [](auto& sr) {
                             sr.Brim.Enabled = true;
                             sr.Brim.Contours = 3;
                         },
                         0.2},
            AdhesionCase{"skirt",
                         [](auto& sr) {
                             sr.Skirt.Enabled = true;
                             sr.Skirt.Extension = Mm(3);
                         },
                         0.2}};
}

/// A 20 mm tube of 100 layers, 10 mm hole.
inline BuildProject TubeProject(GenericBuildParametersFDM::TotalStrategy const& s)
{
    BuildProject tube;
    tube.m_strategy = s;
    tube.m_instances.push_back(
        Instance(Stack(0.2, 100,
                       [](int) {
                           // Each layer covers 20 x 20 - 10 x 10 = 300 mm², which over 20 mm makes
                           // 6000 mm³.
                           return std::vector<Poly>{Rect(90, 90, 110, 110), Hole(95, 95, 105, 105)};
                       }),
                 s));
    return tube;
}

/// A T whose bar overhangs from layer 50 of 60, with support.
inline BuildProject TProject(GenericBuildParametersFDM::TotalStrategy s)
{
    s.SupportAndRaft.Support.Enabled = true;
    s.SupportAndRaft.Support.XYExtension = 0;
    BuildProject t;
    t.m_strategy = s;
    t.m_instances.push_back(Instance(Stack(0.2, 60,
                                           [](int i) {
                                               // Layers 0 to 49 are a 10 mm wide stem; from layer
                                               // 50, at 10 mm height, the bar sticks out 10 mm on
                                               // both sides.
                                               return i < 50 ? std::vector<Poly>{Rect(100, 90, 110, 100)}
                                                             : std::vector<Poly>{Rect(90, 90, 120, 100)};
                                           }),
                                     s));
    return t;
}

/// Two 20 x 20 x 4 mm blocks, the second on nozzle 2, with nozzle switches reduced.
inline BuildProject TwoNozzlesProject()
{
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    s.ProcessAndMaterial.Process.ReduceNozzleSwitches = true;
    GenericBuildParametersFDM::TotalStrategy second = s;
    // Nozzle indices count from 1, so 2 is print head 1. All four extrusions move together,
    // keeping the second block on one head.
    for (auto* e : {&second.ToolpathPart.Perimeter.Extrusion, &second.ToolpathPart.Volume.Extrusion,
                    &second.ToolpathPart.Down.Extrusion, &second.ToolpathPart.Up.Extrusion})
        e->NozzleIndex = 2;
    BuildProject project;
    project.m_strategy = s;
    project.m_instances.push_back(Instance(Block(60, 90, 20, 4), s));
    project.m_instances.push_back(Instance(Block(120, 90, 20, 4), second));
    return project;
}
} // namespace ExportTest
