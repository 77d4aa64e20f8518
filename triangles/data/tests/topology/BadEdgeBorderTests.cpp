#include "MeshBuildSupport.h"
#include "TopologyTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include "testsupport/Admesh.h"

using namespace TopologyTest;

TEST(BadEdges, ClosedMeshHasNoneAndStatusHoldsOnlyVisitBits)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetNumContours(), 0u);
    EXPECT_TRUE(border->GetValidityBit().IsValid());
    mesh.ForEachTriangle(
        [](DLIST_ELEMENT<MStlTriangle>* node) { EXPECT_EQ(node->element.GetStatus() & ~7u, 0u); });
}

TEST(BadEdges, SingleTriangleRunsAgainstItsCorners)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    ASSERT_EQ(border->GetNumContours(), 1u);
    MStlSurfaceBorderContour* c = border->GetFirstContour();
    EXPECT_TRUE(c->IsClosed());
    // Traced 0, 1, 2 and reversed: each step goes against a triangle edge.
    auto pts = ContourPoints(c);
    ASSERT_EQ(pts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        int const a = mesh.GetSurface(0)->GetBeginTriangle()->element.GetPointIndex(pts[i]);
        EXPECT_EQ(mesh.GetSurface(0)->GetBeginTriangle()->element.GetPoint((a + 2) % 3), pts[(i + 1) % 3]);
    }
    EXPECT_TRUE(ContourIsConsistent(c));
}

TEST(BadEdges, HoleInACubeAndRecalculationAfterChange)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlTriangle* top = &mesh.GetSurface(0)->GetBeginTriangle()->next->next->element; // {4, 5, 6}
    mesh.RemoveTriangle(top);
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    ASSERT_EQ(border->GetNumContours(), 1u);
    EXPECT_EQ(border->GetNumEdges(), 3u);
    EXPECT_TRUE(border->GetFirstContour()->IsClosed());
    // The stored border goes out of date with the next topological change.
    mesh.AddTriangle(mesh.GetPointList().AddPoint(0, 0, 50000, true),
                     mesh.GetPointList().AddPoint(1, 0, 50000, true),
                     mesh.GetPointList().AddPoint(0, 1, 50000, true), 0ul);
    EXPECT_FALSE(border->GetValidityBit().IsValid());
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), 2u);
}

TEST(BadEdges, SameDirectionEdgeIsBadForBothTriangles)
{
    MStlBase mesh;
    // Both triangles run 0 -> 1.
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}}, {{0, 1, 2}, {0, 1, 3}});
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    EXPECT_EQ(border->GetNumEdges(), 6u);
    EXPECT_EQ(border->GetNumTruncatedWalks(), 0u);
}

namespace
{
std::string RunCommand(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// admesh's "Original" count in the line with that label, or -1.
long AdmeshOriginal(std::string const& report, std::string const& label)
{
    return TrevTest::AdmeshFigure(report, label);
}
} // namespace

class BadEdgesAgainstAdmesh : public ::testing::TestWithParam<char const*>
{
};

// The disconnected edges that admesh counts before repairing are exactly the bad-edge border's edges.
TEST_P(BadEdgesAgainstAdmesh, OpenEdgeCountsAgree)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam();
    std::string const report = RunCommand("admesh '" + path + "' 2>&1");
    long const one = AdmeshOriginal(report, "Facets with 1 disconnected edge");
    long const two = AdmeshOriginal(report, "Facets with 2 disconnected edges");
    long const three = AdmeshOriginal(report, "Facets with 3 disconnected edges");
    ASSERT_GE(one, 0) << report;
    MStlBase mesh;
    auto facets = MeshBuild::ReadStl(path);
    ASSERT_FALSE(facets.empty());
    MeshBuild::AddFacets(mesh, facets);
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    EXPECT_EQ(static_cast<long>(border->GetNumEdges()), one + 2 * two + 3 * three);
    EXPECT_EQ(border->GetNumTruncatedWalks(), 0u);
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        EXPECT_TRUE(c->IsClosed());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadEdgesAgainstAdmesh,
                         ::testing::Values("cube_ascii.stl", "open_box.stl", "two_shells.stl",
                                           "sphere_binary.stl", "cube_admesh_binary.stl"),
                         [](auto const& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

namespace
{
// Closed, outward-oriented cubes of edge `a` with the given lowest corners; corners at the same place are
// one mesh point.
void AddCubesAt(MStlBase& mesh, long a, std::vector<Corner> const& at)
{
    std::vector<Corner> pts;
    std::vector<std::array<int, 3>> tris;
    auto index = [&](Corner c) {
        auto const found = std::find(pts.begin(), pts.end(), c);
        if (found != pts.end())
            return static_cast<int>(found - pts.begin());
        pts.push_back(c);
        return static_cast<int>(pts.size() - 1);
    };
    for (Corner const& o : at)
    {
        std::vector<Corner> const corners = CubeCorners(a, o);
        for (auto const& t : CubeTriangles())
            tris.push_back({index(corners[t[0]]), index(corners[t[1]]), index(corners[t[2]])});
    }
    AddMesh(mesh, pts, tris);
}
} // namespace

// Two closed cubes that touch along one edge: that edge has four triangles, so it is non-manifold. Without
// the non-manifold extension no triangle finds its partner there, and each cube's trace runs out along the
// edge and straight back; such two-point contours bound no hole and are dropped.
TEST(BadEdges, CubesSharingAnEdgeHaveNoneWithOrWithoutTheNonManifoldExtension)
{
    for (bool extension : {false, true})
    {
        MStlBase mesh;
        AddCubesAt(mesh, 10000, {{0, 0, 0}, {10000, 10000, 0}});
        ASSERT_EQ(mesh.GetPointList().GetNumberOfPoints(), 14u);
        mesh.GetNeighbourCache().SetNonManifoldExtension(extension);
        MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
        EXPECT_EQ(border->GetNumContours(), 0u) << "extension " << extension;
        EXPECT_EQ(border->GetNumEdges(), 0u) << "extension " << extension;
        EXPECT_EQ(border->GetNumTruncatedWalks(), 0u);
        EXPECT_TRUE(border->GetValidityBit().IsValid());
    }
}

// A 4 x 4 sheet of squares with two holes that touch at one corner X. The trace of the first hole passes
// through X into the second hole's rim and comes back to X: that loop is split off, so each hole gets a
// contour of its own, as does the sheet's outline.
TEST(BadEdges, TwoHolesTouchingAtAPointGetAContourEach)
{
    MStlBase mesh;
    auto const p = AddSheetWithTwoHolesTouchingAtACorner(mesh);
    MStlPoint* const x = p[SheetPoint(2, 2)];
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    ASSERT_EQ(border->GetNumContours(), 3u);
    EXPECT_EQ(border->GetNumTruncatedWalks(), 0u);
    std::vector<unsigned long> sizes;
    int throughX = 0;
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_TRUE(c->IsClosed());
        EXPECT_TRUE(ContourIsConsistent(c));
        auto const points = ContourPoints(c);
        sizes.push_back(points.size());
        EXPECT_EQ(std::set<MStlPoint*>(points.begin(), points.end()).size(), points.size())
            << "a contour passes each point once";
        throughX += std::count(points.begin(), points.end(), x) > 0 ? 1 : 0;
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<unsigned long>{4, 4, 16}));
    EXPECT_EQ(throughX, 2) << "both hole contours pass through the shared corner";
    // Every bad edge is listed once, running against its triangle's edge.
    DirectedEdges const edges = ContourEdges(*border);
    EXPECT_EQ(edges.size(), 24u);
    for (auto const& [edge, count] : edges)
        EXPECT_EQ(count, 1);
}
