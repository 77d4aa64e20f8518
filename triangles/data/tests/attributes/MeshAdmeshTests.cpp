#include "MeshBuildSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace
{
// What admesh reports for a file: the "Original" facet status column, sizes and, for closed meshes,
// volume and parts of a default (fixing) run, which changes nothing on a closed mesh.
struct AdmeshReport
{
    bool ran = false;
    double min[3] = {}, max[3] = {};
    unsigned long facets = 0;
    unsigned long disconnected[3] = {};
    unsigned long parts = 0;
    double volume = 0.0;
};

std::string Run(std::string const& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

AdmeshReport RunAdmesh(std::string const& path)
{
    AdmeshReport r;
    std::string const exact = Run("admesh --exact '" + path + "' 2>&1");
    std::string const full = Run("admesh '" + path + "' 2>&1");
    std::smatch m;
    char const axes[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a)
    {
        std::regex const re(std::string("Min ") + axes[a] + " = *([-0-9.]+), Max " + axes[a] +
                            " = *([-0-9.]+)");
        if (!std::regex_search(exact, m, re))
            return r;
        r.min[a] = std::stod(m[1]);
        r.max[a] = std::stod(m[2]);
    }
    if (std::regex_search(exact, m, std::regex("Number of facets *: *([0-9]+)")))
        r.facets = std::stoul(m[1]);
    char const* names[3] = {"1 disconnected edge", "2 disconnected edges", "3 disconnected edges"};
    for (int k = 0; k < 3; ++k)
        if (std::regex_search(exact, m, std::regex(std::string("Facets with ") + names[k] + " *: *([0-9]+)")))
            r.disconnected[k] = std::stoul(m[1]);
    if (std::regex_search(full, m, std::regex("Number of parts *: *([0-9]+)")))
        r.parts = std::stoul(m[1]);
    if (std::regex_search(full, m, std::regex("Volume *: *([-0-9.]+)")))
        r.volume = std::stod(m[1]);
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
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam().file;
    AdmeshReport const tool = RunAdmesh(path);
    ASSERT_TRUE(tool.ran) << GetParam().probes;

    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(path));
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    EXPECT_EQ(tool.facets, mesh.GetNumTriangles());
    long const ours[6] = {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(),
                          mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(tool.min[a], ours[2 * a] / f, 1e-4) << "axis " << a;
        EXPECT_NEAR(tool.max[a], ours[2 * a + 1] / f, 1e-4) << "axis " << a;
    }
    unsigned long const openEdges =
        tool.disconnected[0] + 2 * tool.disconnected[1] + 3 * tool.disconnected[2];
    EXPECT_EQ(openEdges, mesh.GetProperties().GetNumBadEdges());
    if (GetParam().closed)
    {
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
