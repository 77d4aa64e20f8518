// Drained triangles of STL fixtures against python3: the file read again with struct, normals with numpy.
#include "TestMeshes.h"

#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/Vertices.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
std::string Script()
{
    return std::string(TrevTestDataDir()) + "/../rendering/trianglesrendering/tests/check_vertices.py";
}

/// Drains the mesh with the angle (degrees, 0 flat), writes the vertices and runs the check.
TrevTest::CommandResult Check(MStlBase& mesh, std::string const& stl, double degrees, std::string const& mode,
                              std::string const& extra = "")
{
    TriangleGeometryConfiguration c;
    // The configuration takes radians, so 45 degrees becomes about 0.785.
    c.thresholdAngle = degrees * M_PI / 180.0;
    c.showVisibleOnly = false;
    auto v = Drain<VertexPN>(*MakeTriangleVertexSource(mesh, c)).vertices;
    // The name depends on the mode alone, so a later check of the same mode in the same scratch
    // place replaces the dump.
    std::string const dump = TrevTest::ScratchPath(mode + ".vertices");
    // Writes the vertices as they lie in memory, without a header or count. The script has to
    // agree with the layout of VertexPN, so a change there needs one in the script too.
    TrevTest::WriteBytes(dump,
                         std::string(reinterpret_cast<char const*>(v.data()), v.size() * sizeof(VertexPN)));
    std::ostringstream command;
    // Paths are quoted for the shell, while mode and extra go in bare; an empty extra adds no
    // argument.
    command << TrevTestPython3() << " '" << Script() << "' '" << stl << "' '" << dump << "' " << mode << " "
            << degrees << " " << extra;
    return TrevTest::RunTool(command.str());
}

// One comparison. The mode is passed to the script and also names the dump; extra is a further
// argument for it, and what labels the printed result.
struct Row
{
    std::string what;
    std::string file; // fixture name, or empty for the cylinder written by the script
    double degrees;
    std::string mode;
    std::string extra;
};

class ReferenceCheck : public ::testing::TestWithParam<Row>
{
};
} // namespace

TEST_P(ReferenceCheck, MatchesPython)
{
    Row const& row = GetParam();
    std::string path = row.file.empty() ? TrevTest::ScratchPath("cylinder.stl") : Fixture(row.file);
    // The cylinder has to be written before the loop reads it, and a failing script ends the test
    // with its output.
    if (row.file.empty())
    {
        auto made = TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + Script() + "' --cylinder '" +
                                      path + "'");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    for (bool compact : {false, true})
    {
        // Each pass reads the file afresh, so the compact pass does not depend on what the first
        // did to its mesh.
        auto mesh = ReadStl(path);
        if (compact)
        {
            ASSERT_TRUE(mesh->GetHybrid().SwitchToCompact());
        }
        auto result = Check(*mesh, path, row.degrees, row.mode, row.extra);
        EXPECT_EQ(result.status, 0) << (compact ? "compact: " : "standard: ") << result.output;
        std::cout << row.what << (compact ? " (compact): " : " (standard): ") << result.output;
        // Compact storage smooths at its own fixed limit: only positions and flat normals are compared there.
        if (row.mode != "flat")
            break;
    }
}

// The four flat rows run in both storages and the three smoothing rows in standard storage only,
// which makes 11 comparisons. The empty file name selects the generated cylinder.
INSTANTIATE_TEST_SUITE_P(
    StlFixtures, ReferenceCheck,
    ::testing::Values(Row{"cube flat", "cube_admesh_binary.stl", 0, "flat", ""},
                      Row{"ascii cube flat", "cube_ascii.stl", 0, "flat", ""},
                      Row{"sphere flat", "sphere_binary.stl", 0, "flat", ""},
                      Row{"csg part flat", "openscad_example004_binary.stl", 0, "flat", ""},
                      Row{"cube smooth 15", "cube_admesh_binary.stl", 15, "smooth", ""},
                      Row{"sphere smooth 180 radial", "sphere_binary.stl", 180, "radial", "22.5"},
                      Row{"cylinder smooth 45", "", 45, "cylinder", ""}),
    TrevTest::RowName());
