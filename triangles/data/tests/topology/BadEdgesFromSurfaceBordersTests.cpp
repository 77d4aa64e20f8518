/*
 * Checks that _Calculate1, which gives the bad-edge border by way of the surface borders, finds
 * the same contours as Recalculate, the trace. BothWaysAgree runs both on one mesh, one after the
 * other on the same border object, and compares edges, contour count and contour sizes taken from
 * each. It then checks that neither side keeps a link to the other: bad-edge points hold no link,
 * and surface points hold none to a bad-edge point. The tests build a mesh, run this comparison,
 * and then check known counts where the shape gives them, with the mesh as one surface or divided
 * into several.
 */
#include "MeshBuildSupport.h"
#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <map>
#include <set>
#include <string>
#include <utility>

using namespace TopologyTest;

namespace
{
// The cast gives access to _Calculate1 and is not checked at run time, so the mesh must already
// hold a border of this type. BothWaysAgree leaves that border as _Calculate1 filled it, so counts
// read through here afterwards are that calculation's.
MStlSurfaceBorderBadEdges& BadEdges(MStlBase& mesh)
{
    return static_cast<MStlSurfaceBorderBadEdges&>(*mesh.GetBorderBadEdges(false));
}

// After the calculation no surface border point may still point at a bad-edge point.
::testing::AssertionResult SurfaceLinksAreClean(MStlBase& mesh)
{
    // A link to another topological point is left alone; only one to a point that is not
    // topological fails the check.
    for (auto it = MStlIteratorFeatureSurface::Begin(mesh.GetMainFeature(), true); *it != nullptr; ++it)
        for (auto* c = (*it)->GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            MStlSurfaceBorderPoint* p = c->GetFirstPoint();
            // Counting the points ends the loop after one round even where GetNext leads from the
            // last point back to the first.
            for (unsigned long i = 0; i < c->GetNumPoints(); ++i, p = p->GetNext())
                if (MStlSurfaceBorderPoint* link = p->_GetStoredLinkEdge();
                    link != nullptr && !link->IsTopologicalPoint())
                    return ::testing::AssertionFailure()
                           << "a surface point keeps a link to a bad-edge point";
        }
    return ::testing::AssertionSuccess();
}

// A multiset keeps equal sizes apart and ignores the order of the contours, which the two
// calculations need not share.
std::multiset<unsigned long> ContourSizes(MStlSurfaceBorder const& border)
{
    std::multiset<unsigned long> sizes;
    for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        sizes.insert(c->GetNumPoints());
    return sizes;
}

// Both calculations give the same contours' edges; the surface-border one leaves no stale links.
::testing::AssertionResult BothWaysAgree(MStlBase& mesh)
{
    // The results of the trace are copied out before the second calculation, because both fill the
    // same border object.
    MStlSurfaceBorderBadEdges& border = BadEdges(mesh);
    border.Recalculate();
    DirectedEdges const traced = ContourEdges(border);
    unsigned long const contours = border.GetNumContours();
    std::multiset<unsigned long> const sizes = ContourSizes(border);
    // With the bit cleared here, the check below can pass only if _Calculate1 sets it again.
    border.GetValidityBit().Invalidate();
    border._Calculate1();
    if (!border.GetValidityBit().IsValid())
        return ::testing::AssertionFailure() << "not validated";
    if (border.GetNumTruncatedWalks() != 0)
        return ::testing::AssertionFailure() << "truncated walks";
    if (ContourEdges(border) != traced)
        return ::testing::AssertionFailure() << "edges differ";
    if (border.GetNumContours() != contours)
        return ::testing::AssertionFailure()
               << border.GetNumContours() << " contours instead of " << contours;
    // Equal edges and equal counts still allow another split: eight edges in two contours could be
    // 4 + 4 or 5 + 3.
    if (ContourSizes(border) != sizes)
        return ::testing::AssertionFailure() << "contours of other sizes";
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!ContourIsConsistent(c))
            return ContourIsConsistent(c);
        MStlSurfaceBorderPoint* p = c->GetFirstPoint();
        for (unsigned long i = 0; i < c->GetNumPoints(); ++i, p = p->GetNext())
            if (p->_GetStoredLinkEdge() != nullptr)
                return ::testing::AssertionFailure() << "a bad-edge point keeps a link to a surface point";
    }
    return SurfaceLinksAreClean(mesh);
}

TEST(BadEdgesFromSurfaceBorders, ClosedCubeInOneOrSixSurfacesHasNone)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    EXPECT_TRUE(BothWaysAgree(mesh));
    EXPECT_EQ(BadEdges(mesh).GetNumContours(), 0u);
    // Surface borders now run along the cube's edges, but each of these edges still has a triangle
    // on both sides, so none of them may come out as bad.
    DivideStlInSurfaces(&mesh, false, 30.0f);
    ASSERT_EQ(mesh.GetNumSurfaces(), 6u);
    EXPECT_TRUE(BothWaysAgree(mesh));
    EXPECT_EQ(BadEdges(mesh).GetNumContours(), 0u);
}

TEST(BadEdgesFromSurfaceBorders, HoleAcrossSurfacesRunsAgainstTheTrianglesAroundIt)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    DivideStlInSurfaces(&mesh, false, 30.0f);
    // Remove one top triangle: the hole's three edges belong to two or three surfaces' borders.
    MStlTriangle* top = nullptr;
    // The triangle is found by its height, so the test does not depend on the order in which the
    // divided surfaces list their triangles. The first match is kept.
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        if (top == nullptr && t.GetPoint(0)->GetZ() == 10000 && t.GetPoint(1)->GetZ() == 10000 &&
            t.GetPoint(2)->GetZ() == 10000)
            top = &t;
    });
    ASSERT_NE(top, nullptr);
    // The corners are noted before the removal, since top is not to be used after it.
    MStlPoint* corners[3] = {top->GetPoint(0), top->GetPoint(1), top->GetPoint(2)};
    mesh.RemoveTriangle(top);
    EXPECT_TRUE(BothWaysAgree(mesh));
    MStlSurfaceBorderBadEdges& border = BadEdges(mesh);
    ASSERT_EQ(border.GetNumContours(), 1u);
    // The triangles around the hole run c(k+1) -> c(k); the contour runs the other way.
    DirectedEdges expected;
    // The index wraps, so k = 2 adds corners[2] -> corners[0] and closes the ring. Each of the
    // three edges is expected exactly once.
    for (int k = 0; k < 3; ++k)
        ++expected[{corners[k], corners[(k + 1) % 3]}];
    EXPECT_EQ(ContourEdges(border), expected);
}

TEST(BadEdgesFromSurfaceBorders, BowTieSplitsIntoTwoContours)
{
    MStlBase mesh;
    // Two triangles touching at point 0 only.
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {-10, 0, 0}, {-10, -10, 0}}, {{0, 1, 2}, {0, 3, 4}});
    // Point 0 has two border edges leaving it. A walk that went through it without splitting would
    // give one contour of six edges instead of two of three.
    EXPECT_TRUE(BothWaysAgree(mesh));
    EXPECT_EQ(BadEdges(mesh).GetNumContours(), 2u);
    EXPECT_EQ(BadEdges(mesh).GetNumEdges(), 6u);
}

// Two holes of a sheet touching at a corner: the walk comes back to that corner, and the loop since its first
// visit becomes a contour of its own; square and triangular holes alike.
TEST(BadEdgesFromSurfaceBorders, HolesTouchingAtACornerAreContoursOfTheirOwn)
{
    for (bool const triangular : {false, true})
    {
        MStlBase mesh;
        auto const p = AddSheetWithTwoHolesTouchingAtACorner(mesh, triangular);
        EXPECT_TRUE(BothWaysAgree(mesh)) << triangular;
        EXPECT_EQ(BadEdges(mesh).GetNumContours(), 3u) << triangular;
        // The outline has 16 edges. Two square holes add 4 each, which makes 24, and two
        // triangular ones add 3 each, which makes 22.
        EXPECT_EQ(BadEdges(mesh).GetNumEdges(), triangular ? 22u : 24u) << triangular;
    }
}

TEST(BadEdgesFromSurfaceBorders, DoubledEdgeIsKept)
{
    // Two triangles on the same edge running the same way.
    MStlBase mesh;
    // Both triangles run 0 -> 1, so neither offers the other the opposite edge 1 -> 0. All 2 x 3 =
    // 6 edges are bad, and the contours run 1 -> 0 twice, which is why edges are compared with
    // their counts.
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}}, {{0, 1, 2}, {0, 1, 3}});
    EXPECT_TRUE(BothWaysAgree(mesh));
    EXPECT_EQ(BadEdges(mesh).GetNumEdges(), 6u);
}

class BadEdgesFromSurfaceBordersFixture : public ::testing::TestWithParam<char const*>
{
};

TEST_P(BadEdgesFromSurfaceBordersFixture, AgreesWithTheTrace)
{
    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam()));
    // An empty mesh would agree with itself both ways, so a file that yields no triangles must
    // stop the test here.
    ASSERT_GT(mesh.GetNumTriangles(), 0u);
    EXPECT_TRUE(BothWaysAgree(mesh)) << GetParam();
    // The same mesh is compared again after the division, when edges between surfaces lie on
    // surface borders without being bad.
    DivideStlInSurfaces(&mesh, false, 30.0f);
    EXPECT_TRUE(BothWaysAgree(mesh)) << GetParam() << " in surfaces";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadEdgesFromSurfaceBordersFixture,
                         ::testing::Values("cube_ascii.stl", "open_box.stl", "two_shells.stl",
                                           "sphere_binary.stl", "openscad_example002_ascii.stl",
                                           "openscad_csg_ascii.stl", "colored_binary.stl"));
} // namespace
