#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlSubContour.h"

using namespace TopologyTest;

namespace
{
struct NeighbourCase
{
    char const* what;
    std::vector<std::array<int, 3>> triangles; // over the points A=0, B=1, C=2, D=3, E=4
    bool neighbour;                            // the first triangle's edge 0 (A -> B) has a neighbour
    bool nonManifold;
};

class EdgeNeighbours : public ::testing::TestWithParam<NeighbourCase>
{
};
} // namespace

TEST_P(EdgeNeighbours, NeighbourAndNonManifoldFlag)
{
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}}, GetParam().triangles);
    MStlTriangle& t = mesh.GetSurface(0)->GetBeginTriangle()->element;
    MStlTriangle* out = nullptr;
    mesh.GetNeighbourCache()._ValidateNeighbour(t, 0, out);
    EXPECT_EQ(out != nullptr, GetParam().neighbour);
    EXPECT_EQ(mesh.GetNeighbourCache().GetNonManifold(), GetParam().nonManifold);
    // Swapping the two ends gives the same lists, whichever end has fewer triangles.
    unsigned long f1 = 0, b1 = 0, f2 = 0, b2 = 0;
    CountEdgeTriangles(t.GetPoint(0), t.GetPoint(1), f1, b1);
    CountEdgeTriangles(t.GetPoint(1), t.GetPoint(0), f2, b2);
    EXPECT_EQ(f1, b2);
    EXPECT_EQ(b1, f2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeNeighbours,
    ::testing::Values(NeighbourCase{"interior", {{0, 1, 2}, {1, 0, 3}}, true, false},
                      NeighbourCase{"open", {{0, 1, 2}}, false, false},
                      NeighbourCase{"three", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}, false, true},
                      NeighbourCase{"sameDirection", {{0, 1, 2}, {0, 1, 3}}, false, true}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(EdgeNeighbours, FreeFunctionsCountAndPair)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}}, {{0, 1, 2}, {1, 0, 3}});
    DLIST_ELEMENT<MStlTriangle>* forward = nullptr;
    DLIST_ELEMENT<MStlTriangle>* backward = nullptr;
    EXPECT_TRUE(EdgeHasExactlyTwoNeighbours(p[0], p[1], forward, backward));
    EXPECT_EQ(forward, mesh.GetSurface(0)->GetBeginTriangle());
    EXPECT_EQ(backward, mesh.GetSurface(0)->GetBeginTriangle()->next);
    EXPECT_FALSE(EdgeHasExactlyTwoNeighbours(p[1], p[2], forward, backward));
    EXPECT_EQ(forward, nullptr);
    DLIST_ELEMENT<MStlTriangle>* one = nullptr;
    MStlTriangle const* t = &mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(NumberOfNeighbourTriangles(0, t, one, false), 1u);
    EXPECT_EQ(one, mesh.GetSurface(0)->GetBeginTriangle()->next);
    EXPECT_EQ(NumberOfNeighbourTriangles(1, t, one, true), 0u);
}

TEST(Surfaces, AngleGrowthStopsAtNonManifoldEdges)
{
    MStlBase mesh;
    // A flat pair plus a third triangle on the shared edge.
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}},
            {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    MStlSurface* grown = mesh.GetMainFeature()->AddNewSurface();
    grown->CreateBasedOnAngle(mesh.GetSurface(0), 0.0);
    EXPECT_EQ(grown->GetNumTriangles(), 1u);
}

TEST(SubContours, FinBetweenTwoSurfacesAlongTheWholeContourIsCyclic)
{
    MStlBase mesh;
    // Surface 0: a triangle; surface 1: the same triangle reversed, closing it on both sides.
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    mesh.AddTriangle(p[0], p[2], p[1], 1ul);
    MStlSurface* a = mesh.GetSurface(0);
    a->UpdateSurface(false);
    MStlSurfaceBorderContour* contour = a->GetBorder().GetFirstContour();
    ASSERT_NE(contour, nullptr);
    MStlSubContour* fin = contour->AddSubContour(contour->GetFirstPoint());
    ASSERT_NE(fin, nullptr);
    EXPECT_TRUE(fin->IsFin());
    EXPECT_TRUE(fin->IsCyclic());
    EXPECT_STREQ(fin->GetName(), "Fin");
    EXPECT_EQ(fin->GetNumEdges(), 3u);
    EXPECT_FALSE(fin->HasBadEdges());
}

// A square surface A with B below its bottom edge and C right of its right edge: a fin runs along the edges
// whose triangles on both sides are those of its first edge, backward and then forward.
TEST(SubContours, FinRunsAlongTheEdgesWithTheSameSurfacesOnBothSides)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, -10, 0}, {20, 5, 0}},
                     {{0, 1, 2}, {0, 2, 3}});
    mesh.AddTriangle(p[1], p[0], p[4], 1ul);
    mesh.AddTriangle(p[2], p[1], p[5], 2ul);
    MStlSurface* a = mesh.GetSurface(0);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorderContour* contour = a->GetBorder().GetFirstContour();
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->GetNumPoints(), 4u);
    auto at = [contour](MStlPoint const* point) {
        MStlSurfaceBorderPoint* x = contour->GetFirstPoint();
        for (unsigned long i = 0; i < contour->GetNumPoints() && x->GetStlPoint() != point; ++i)
            x = x->GetNext();
        return x;
    };
    ASSERT_EQ(at(p[0])->GetNext()->GetStlPoint(), p[1]); // the contour runs counter-clockwise
    // The open top and left edges.
    MStlSubContour* open = contour->AddSubContour(at(p[2]));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->IsCyclic());
    EXPECT_EQ(open->GetStartPoint(), at(p[2]));
    EXPECT_EQ(open->GetEndPoint(), at(p[0]));
    EXPECT_EQ(open->GetNumEdges(), 2u);
    // The bottom edge alone, shared with B.
    MStlSubContour* withB = contour->AddSubContour(at(p[0]));
    ASSERT_NE(withB, nullptr);
    EXPECT_FALSE(withB->IsCyclic());
    EXPECT_EQ(withB->GetNumEdges(), 1u);
    EXPECT_EQ(withB->GetEndPoint(), at(p[1]));
}

TEST(BadEdges, LargeGridIsTracedInOneContour)
{
    MStlBase mesh;
    int const n = 300;
    std::vector<Corner> pts;
    std::vector<std::array<int, 3>> tris;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            pts.push_back({x * 100L, y * 100L, 0});
    auto at = [&](int x, int y) { return y * (n + 1) + x; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            tris.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            tris.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    AddMesh(mesh, pts, tris);
    MStlSurfaceBorder* bad = mesh.GetBorderBadEdges(true);
    ASSERT_EQ(bad->GetNumContours(), 1u);
    EXPECT_EQ(bad->GetNumEdges(), 4u * n);
    MStlSurface* s = mesh.GetSurface(0);
    s->UpdateSurface(true);
    EXPECT_EQ(s->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(s->GetBorder().GetNumEdges(), 4u * n);
}

// A contour is completely surrounded when every edge has its link edge on a neighbouring surface's border.
TEST(SubContours, ContourSurroundedByANeighbourOnEveryEdge)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlSurface* a = mesh.GetSurface(0);
    mesh.ValidateSurfaceBorders(true);
    ASSERT_NE(a->GetBorder().GetFirstContour(), nullptr);
    EXPECT_FALSE(a->GetBorder().GetFirstContour()->IsCompletelySurrounded());
    mesh.AddTriangle(p[0], p[2], p[1], 1ul);
    mesh.ValidateSurfaceBorders(true);
    ASSERT_NE(a->GetBorder().GetFirstContour(), nullptr);
    EXPECT_TRUE(a->GetBorder().GetFirstContour()->IsCompletelySurrounded());
}
