/*
 * Loads STL fixtures into a mesh and compares its figures with those admesh reports for the same
 * file. Admesh runs twice per fixture, once without repairs for the raw facts and once with its
 * default repairs for volume and parts. Extents, facet count and open edges are compared for every
 * fixture, volume and shells only for closed ones.
 */
#include "MeshBuildSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include "testsupport/Admesh.h"

namespace
{
// What admesh reports for a file: the "Original" facet status column, sizes and, for closed meshes,
// volume and parts of a default (fixing) run, which changes nothing on a closed mesh.
struct AdmeshReport
{
    // Becomes true only at the end of RunAdmesh; it stays false when the exact report has no
    // extents, and the test then stops before comparing zeros.
    bool ran = false;
    double min[3] = {}, max[3] = {};
    unsigned long facets = 0;
    unsigned long disconnected[3] = {};
    unsigned long parts = 0;
    double volume = 0.0;
};

AdmeshReport RunAdmesh(std::string const& path)
{
    AdmeshReport r;
    std::string exactText, fullText;
    TrevTest::RunAdmesh(path, &exactText, "--exact");
    TrevTest::RunAdmesh(path, &fullText);
    TrevTest::AdmeshReport const exact = TrevTest::ParseAdmeshReport(exactText);
    TrevTest::AdmeshReport const full = TrevTest::ParseAdmeshReport(fullText);
    if (!exact.hasExtents)
        return r;
    for (int a = 0; a < 3; ++a)
    {
        r.min[a] = exact.min[a];
        r.max[a] = exact.max[a];
    }
    // Figures the report lacks stay 0.
    auto figure = [](long value) { return value < 0 ? 0UL : static_cast<unsigned long>(value); };
    // A negative value stands for a figure that was not found. Cast directly, -1 would turn into
    // the largest unsigned long.
    r.facets = figure(exact.facets);
    for (int k = 0; k < 3; ++k)
        r.disconnected[k] = figure(exact.disconnectedEdges[k]);
    r.parts = figure(full.parts);
    if (full.hasVolume)
        r.volume = full.volume;
    r.ran = true;
    return r;
}

struct AdmeshCase
{
    char const* file;   // fixture under testdata/stl
    bool closed;        // volume and parts are compared only for closed meshes
    char const* probes; // what the row checks
};

class MeshAgainstAdmesh : public ::testing::TestWithParam<AdmeshCase>
{
};

TEST_P(MeshAgainstAdmesh, ExtremesVolumeShellsAndOpenEdgesAgree)
{
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam().file;
    AdmeshReport const tool = RunAdmesh(path);
    ASSERT_TRUE(tool.ran) << GetParam().probes;

    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(path));
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    EXPECT_EQ(tool.facets, mesh.GetNumTriangles());
    // Minimum and maximum alternate, so axis a is found at 2 * a and 2 * a + 1. The values are in
    // internal units and are divided by f to get admesh's millimetres.
    long const ours[6] = {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(),
                          mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(tool.min[a], ours[2 * a] / f, 1e-4) << "axis " << a;
        EXPECT_NEAR(tool.max[a], ours[2 * a + 1] / f, 1e-4) << "axis " << a;
    }
    // Facets with two or three open edges count that many times; three facets with one open edge
    // each give 3.
    unsigned long const openEdges =
        tool.disconnected[0] + 2 * tool.disconnected[1] + 3 * tool.disconnected[2];
    EXPECT_EQ(openEdges, mesh.GetProperties().GetNumBadEdges());
    if (GetParam().closed)
    {
        // The tolerance is relative for large volumes and fixed below 1: a volume of 5000 may
        // differ by 0.5, one of 0.2 by 0.0001.
        EXPECT_NEAR(tool.volume, mesh.Volume(), 1e-4 * std::max(1.0, tool.volume));
        EXPECT_EQ(tool.parts, MeshBuild::CountShells(mesh));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MeshAgainstAdmesh,
    ::testing::Values(AdmeshCase{"cube_ascii.stl", true, "closed cube"},
                      AdmeshCase{"sphere_binary.stl", true, "closed sphere with float corners"},
                      AdmeshCase{"open_box.stl", false, "a box with one facet missing: three open edges"},
                      AdmeshCase{"two_shells.stl", true, "two separate closed shells"}));
} // namespace
