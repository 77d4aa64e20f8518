// The G-code export of processed fixture projects read by Printrun's gcoder: every line that is not a
// comment holds a command.

#include "ExportFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ExportTest;

namespace
{
TEST(ExportGcoder, EveryWrittenLineParses)
{
    // Builders are stored rather than projects, so each project is made only when its turn comes
    // in the loop below.
    std::vector<std::pair<std::string, std::function<BuildProject()>>> projects;
    for (AdhesionCase const& c : AdhesionCases())
        projects.emplace_back(std::string("cube-") + c.name, [c] {
            // The case is captured by value because this function runs after the loop over the
            // cases has ended, when a reference to `c` might no longer be valid.
            GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
            c.set(s.SupportAndRaft);
            return Cube(s);
        });
    projects.emplace_back("cube-infill", [] {
        GenericBuildParametersFDM::TotalStrategy sparse = FixtureStrategy();
        // The line distance of the part volume is the only value changed from the fixture strategy
        // here.
        sparse.ToolpathPart.Volume.LineDistance = 500;
        return Cube(sparse);
    });
    projects.emplace_back("tube", [] { return TubeProject(FixtureStrategy()); });
    projects.emplace_back("t", [] { return TProject(FixtureStrategy()); });
    projects.emplace_back("two-nozzles", [] { return TwoNozzlesProject(); });
    for (auto const& [name, make] : projects)
    {
        BuildProject project = make();
        // The project name keeps the output files apart.
        std::string const path = TrevTest::ScratchPath(name + ".gcode");
        ASSERT_TRUE(ProcessAndWrite(project, path)) << name;
        Figures const f = Check(path, 0, true);
        // Empty figures mean that there is no result to judge, so the test stops here instead of
        // looking up a count.
        ASSERT_FALSE(f.empty()) << name << ": Printrun's gcoder (bench/references/run.sh installs printcore)";
        EXPECT_EQ(Number(f, "unparsed"), 0) << name;
    }
}
} // namespace
