#include "MeshBuilding.h"

#include "triangles/data/MStlBase.h"
#include "triangles/data/MStlCompactHybrid.h"
#include "triangles/data/MStlHybrid.h"
#include "triangles/data/MStlSurfaceBorder.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using Corners = std::array<std::array<long, 3>, 3>;

std::vector<Corners> SortedTriangles(MStlBase& mesh)
{
    auto t = MeshBuild::Triangles(mesh);
    std::sort(t.begin(), t.end());
    return t;
}

class StorageFixture : public ::testing::TestWithParam<char const*>
{
};
} // namespace

// Every fixture answers the same triangles, vertices and bad edges after a trip through compact storage.
TEST_P(StorageFixture, CompactRoundTripKeepsMesh)
{
    MStlBase mesh;
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path)) << path;
    auto const triangles = SortedTriangles(mesh);
    auto const points = MeshBuild::Coordinates(mesh).size();
    auto const badContours = mesh.GetBorderBadEdges(true)->GetNumContours();

    // The compact tracing finds the same open contours as the standard one.
    {
        MStlBase scratch;
        MStlCompactHybrid traced(&scratch);
        traced.ConvertFromStlBase(&mesh, nullptr);
        traced._CalculateBadEdges(nullptr);
        EXPECT_EQ(traced.GetContourRecords().size(), badContours);
    }

    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    MStlCompactHybrid const& compact = mesh.GetHybrid().GetCompact();
    EXPECT_EQ(compact.GetNumTriangles(), triangles.size());
    EXPECT_EQ(compact.GetNumVertices(), points);

    mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(SortedTriangles(mesh), triangles);
    EXPECT_EQ(MeshBuild::Coordinates(mesh).size(), points);
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), badContours);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StorageFixture,
                         ::testing::Values("cube_ascii.stl", "cube_admesh_binary.stl", "sphere_binary.stl",
                                           "two_shells.stl", "open_box.stl", "colored_binary.stl",
                                           "openscad_csg_ascii.stl", "openscad_example002_ascii.stl",
                                           "openscad_example004_binary.stl"));
