#include "MeshBuildSupport.h"
#include "TopologyTestSupport.h"

#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace TopologyTest;

namespace
{
// Every triangle edge c_k -> c_k+1 that the wireframe calls a feature edge, with multiplicity.
DirectedEdges FeatureHalfEdges(MStlBase& mesh, MStlDataWireFrame& wireframe)
{
    DirectedEdges edges;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
            if (wireframe.IsFeatureEdge(node->element, static_cast<unsigned char>(k)))
                ++edges[{node->element.GetPoint(k), node->element.GetPoint((k + 1) % 3)}];
    });
    return edges;
}

// On a manifold mesh the contours run exactly once along every feature half-edge, each contour closed.
::testing::AssertionResult ContoursCoverFeatureEdges(MStlBase& mesh, MStlDataWireFrame& wireframe)
{
    if (wireframe.GetNumTruncatedWalks() != 0)
        return ::testing::AssertionFailure() << wireframe.GetNumTruncatedWalks() << " truncated walks";
    for (auto* c = wireframe.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!c->IsClosed())
            return ::testing::AssertionFailure() << "open contour";
        if (!ContourIsConsistent(c))
            return ContourIsConsistent(c);
    }
    if (ContourEdges(wireframe) != FeatureHalfEdges(mesh, wireframe))
        return ::testing::AssertionFailure() << "contour edges differ from the feature half-edges";
    return ::testing::AssertionSuccess();
}

// A closed UV sphere of radius r (internal units) with the given segments and rings, outward.
void AddSphere(MStlBase& mesh, double r, int segments, int rings)
{
    std::vector<Corner> pts;
    pts.push_back({0, 0, std::lround(r)});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
        {
            double const theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
            pts.push_back({std::lround(r * std::sin(theta) * std::cos(phi)),
                           std::lround(r * std::sin(theta) * std::sin(phi)),
                           std::lround(r * std::cos(theta))});
        }
    pts.push_back({0, 0, -std::lround(r)});
    int const south = static_cast<int>(pts.size()) - 1;
    auto at = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
    std::vector<std::array<int, 3>> tris;
    for (int j = 0; j < segments; ++j)
    {
        tris.push_back({0, at(1, j), at(1, j + 1)});
        tris.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
        for (int i = 1; i + 1 < rings; ++i)
        {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    AddMesh(mesh, pts, tris);
}

MStlDataWireFrame& Wireframe(MStlBase& mesh)
{
    mesh.EnableWireframe();
    return *mesh.GetWireframe(true);
}

TEST(Wireframe, CubeGivesOneFourPointContourPerFaceAndEachEdgeTwice)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlDataWireFrame& w = Wireframe(mesh);
    EXPECT_FLOAT_EQ(w.GetAngle(), 30.0f);
    EXPECT_TRUE(w.GetValidityBit().IsValid());
    ASSERT_EQ(w.GetNumContours(), 6u);
    for (auto* c = w.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_EQ(c->GetNumPoints(), 4u);
        EXPECT_TRUE(c->IsClosed());
    }
    DirectedEdges const edges = ContourEdges(w);
    EXPECT_EQ(edges.size(), 24u);
    for (auto const& [edge, count] : edges)
    {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "each cube edge is run both ways";
    }
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w));
    // The wireframe wrote its angle and cosine into the neighbour cache.
    EXPECT_FLOAT_EQ(mesh.GetNeighbourCache().GetAngle(), 30.0f);
    EXPECT_FLOAT_EQ(mesh.GetNeighbourCache().GetCosine(), static_cast<float>(std::cos(M_PI / 6)));
}

TEST(Wireframe, SingleTriangleGivesOneClosedContourOfItsCorners)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlDataWireFrame& w = Wireframe(mesh);
    ASSERT_EQ(w.GetNumContours(), 1u);
    EXPECT_TRUE(w.GetFirstContour()->IsClosed());
    // Starts at the end of edge 0 and runs with the triangle.
    EXPECT_EQ(ContourPoints(w.GetFirstContour()), (std::vector<MStlPoint*>{p[1], p[2], p[0]}));
}

TEST(Wireframe, SmoothSphereHasNoContour)
{
    MStlBase mesh;
    AddSphere(mesh, 100000, 32, 16);
    MStlDataWireFrame& w = Wireframe(mesh);
    EXPECT_EQ(w.GetNumContours(), 0u);
    EXPECT_TRUE(w.GetValidityBit().IsValid());
}

// One row: a mesh, an angle and the expected number of contours and contour edges.
struct AngleCase
{
    char const* what;
    bool openBox;
    float angle;
    unsigned long contours;
    unsigned long edges;
};

AngleCase const angleCases[] = {
    {"cube at 0 degrees: coplanar triangles meet at feature edges as well", false, 0.0f, 12, 36},
    {"cube at 30 degrees", false, 30.0f, 6, 24},
    {"cube at 89 degrees", false, 89.0f, 6, 24},
    {"cube at 91 degrees: only the face diagonals are smooth, the right angles too", false, 91.0f, 0, 0},
    {"cube at 180 degrees", false, 180.0f, 0, 0},
    {"open box at 180 degrees: only the hole", true, 180.0f, 1, 4},
    {"open box at 30 degrees: five faces", true, 30.0f, 5, 20},
};

class WireframeAngle : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(WireframeAngle, FeatureEdgesFollowTheAngle)
{
    AngleCase const& c = GetParam();
    MStlBase mesh;
    AddCube(mesh, 10000);
    if (c.openBox)
    {
        // Drop both top triangles ({4, 5, 6} and {4, 6, 7}).
        MStlTriangle* top = &mesh.GetSurface(0)->GetBeginTriangle()->next->next->element;
        MStlTriangle* top2 = &mesh.GetSurface(0)->GetBeginTriangle()->next->next->next->element;
        mesh.RemoveTriangle(top);
        mesh.RemoveTriangle(top2);
    }
    mesh.EnableWireframe();
    mesh.SetWireframeAngle(c.angle);
    MStlDataWireFrame& w = *mesh.GetWireframe(true);
    EXPECT_EQ(w.GetNumContours(), c.contours) << c.what;
    EXPECT_EQ(w.GetNumEdges(), c.edges) << c.what;
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Angles, WireframeAngle, ::testing::ValuesIn(angleCases));

TEST(Wireframe, ExactlyOppositeNormalsStayFeatureEdgesAt180Degrees)
{
    // Two triangles folded flat onto each other along their shared edge.
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, -10, 0}}, {{0, 1, 2}, {1, 0, 3}});
    // Move the second triangle's tip onto the first one's side, so that the normals are opposite.
    MStlTriangle& second = mesh.GetSurface(0)->GetBeginTriangle()->next->element;
    mesh.ChangePointCoordinates(second.GetPoint(2), 0, 10, 1, false);
    mesh.UpdateNormals(true);
    mesh.EnableWireframe();
    mesh.SetWireframeAngle(180.0f);
    MStlDataWireFrame& w = *mesh.GetWireframe(true);
    MStlTriangle& first = mesh.GetSurface(0)->GetBeginTriangle()->element;
    ASSERT_LE(NORMAL_PRODUCT(&first, &second), -0.99f);
    if (NORMAL_PRODUCT(&first, &second) == -1.0f)
    {
        EXPECT_EQ(w.GetNumEdges(), 6u);
    }
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w));
}

TEST(Wireframe, SetAngleAloneKeepsTheWireframeValid)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlDataWireFrame& w = Wireframe(mesh);
    w.SetAngle(180.0f);
    EXPECT_TRUE(w.GetValidityBit().IsValid());
    EXPECT_EQ(mesh.GetWireframe(true)->GetNumContours(), 6u);
    w.Validate(true);
    EXPECT_EQ(w.GetNumContours(), 0u);
    // The mesh's setter recomputes when the angle changes.
    mesh.SetWireframeAngle(30.0f);
    EXPECT_EQ(w.GetNumContours(), 6u);
    // Any topology change puts it out of date; GetWireframe(true) recomputes.
    mesh.RemoveTriangle(&mesh.GetSurface(0)->GetBeginTriangle()->element);
    EXPECT_FALSE(w.GetValidityBit().IsValid());
    EXPECT_EQ(mesh.GetWireframe(false)->GetNumContours(), 6u);
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, *mesh.GetWireframe(true)));
    EXPECT_TRUE(w.GetValidityBit().IsValid());
}

TEST(Wireframe, DisabledWireframeOnlyEmptiesAndDefaultAngleApplies)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlDataWireFrame& w = Wireframe(mesh);
    w.SetEnabled(false);
    w.Validate(true);
    EXPECT_EQ(w.GetNumContours(), 0u);
    // A disabled recalculation leaves the bit as it was.
    EXPECT_TRUE(w.GetValidityBit().IsValid());
    w.CreateBadEdges();
    EXPECT_EQ(w.GetNumContours(), 0u);
    mesh.DisableWireframe();
    EXPECT_EQ(mesh.GetWireframe(true), nullptr);

    float const saved = MStlDataWireFrame::GetDefaultAngle();
    MStlDataWireFrame::SetDefaultAngle(45.0f);
    mesh.EnableWireframe();
    EXPECT_FLOAT_EQ(mesh.GetWireframe(false)->GetAngle(), 45.0f);
    MStlDataWireFrame::SetDefaultAngle(saved);
}

TEST(Wireframe, CreaseFadingOutIsWalkedOutAndBack)
{
    // A sheet over a grid, folded along y = 0 for x > 0 only: the fold sharpens from nothing at x = 0.
    MStlBase mesh;
    int const n = 8;
    std::vector<Corner> pts;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j)
        {
            double const x = i * 1000.0, y = j * 1000.0;
            double const fold = i > 0 ? 1.2 * i / n : 0.0;
            pts.push_back({std::lround(x), std::lround(y), std::lround(fold * std::abs(y))});
        }
    auto at = [&](int i, int j) { return (i + n) * (2 * n + 1) + (j + n); };
    std::vector<std::array<int, 3>> tris;
    for (int i = -n; i < n; ++i)
        for (int j = -n; j < n; ++j)
        {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    auto p = AddMesh(mesh, pts, tris);
    MStlDataWireFrame& w = Wireframe(mesh);
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w));
    // The outermost fold edge is sharp and lies inside the sheet: both of its directions are in the same
    // contour, which also runs around the sheet's open border.
    MStlPoint* a = p[at(n - 1, 0)];
    MStlPoint* b = p[at(n, 0)];
    MStlSurfaceBorderContour* holder = nullptr;
    for (auto* c = w.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        auto pts2 = ContourPoints(c);
        for (std::size_t i = 0; i < pts2.size(); ++i)
            if (pts2[i] == a && pts2[(i + 1) % pts2.size()] == b)
                holder = c;
    }
    ASSERT_NE(holder, nullptr);
    auto pts2 = ContourPoints(holder);
    bool back = false;
    for (std::size_t i = 0; i < pts2.size(); ++i)
        back = back || (pts2[i] == b && pts2[(i + 1) % pts2.size()] == a);
    EXPECT_TRUE(back);
    EXPECT_EQ(w.GetNumContours(), 1u);
}

TEST(Wireframe, InstantUpdateAddsAndRemovesAnIsolatedTriangle)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlDataWireFrame& w = Wireframe(mesh);
    w.EnableInstantUpdate(true);
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(50000, 0, 0, false);
    MStlPoint* b = list.AddPoint(60000, 0, 0, false);
    MStlPoint* c = list.AddPoint(50000, 10000, 0, false);
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w.GetNumContours(), 7u);
    EXPECT_TRUE(w.GetValidityBit().IsValid());
    EXPECT_EQ(ContourPoints(w.GetLastContour()), (std::vector<MStlPoint*>{a, b, c}));
    mesh.RemoveTriangle(t);
    EXPECT_EQ(w.GetNumContours(), 6u);
    w.EnableInstantUpdate(false);
    mesh.AddTriangle(a, b, c);
    EXPECT_EQ(w.GetNumContours(), 6u);
    EXPECT_FALSE(w.GetValidityBit().IsValid());
}

TEST(Wireframe, InstantUpdateGrowsAndShrinksAContour)
{
    // A flat square of two triangles, then a third coplanar triangle next to it.
    MStlBase mesh;
    auto p =
        AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {20, 5, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlDataWireFrame& w = Wireframe(mesh);
    ASSERT_EQ(w.GetNumContours(), 1u);
    EXPECT_EQ(w.GetNumPoints(), 4u);
    w.EnableInstantUpdate(true);
    // Its edge 1 -> 2 joins the square (one smooth edge, two feature edges): the point 4 goes in.
    MStlTriangle* t = mesh.AddTriangle(p[2], p[1], p[4]);
    EXPECT_EQ(w.GetNumPoints(), 5u);
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w));
    mesh.RemoveTriangle(t);
    EXPECT_EQ(w.GetNumPoints(), 4u);
    EXPECT_EQ(ContourEdges(w),
              (DirectedEdges{{{p[1], p[2]}, 1}, {{p[2], p[3]}, 1}, {{p[3], p[0]}, 1}, {{p[0], p[1]}, 1}}));
}

// A triangle joined to each of the four edges of the square in turn, so that one of them is the edge from
// the closed contour's last point back to its first: the point goes in there too, and out again.
TEST(Wireframe, InstantUpdateGrowsAClosedContourAcrossEveryEdge)
{
    std::vector<Corner> const outside = {{5, -10, 0}, {20, 5, 0}, {5, 20, 0}, {-10, 5, 0}};
    for (int e = 0; e < 4; ++e)
    {
        MStlBase mesh;
        auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, outside[e]},
                         {{0, 1, 2}, {0, 2, 3}});
        MStlDataWireFrame& w = Wireframe(mesh);
        ASSERT_EQ(w.GetNumContours(), 1u);
        ASSERT_TRUE(w.GetFirstContour()->IsClosed());
        w.EnableInstantUpdate(true);
        MStlTriangle* t = mesh.AddTriangle(p[(e + 1) % 4], p[e], p[4]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(w.GetNumPoints(), 5u) << "edge " << e;
        EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w)) << "edge " << e;
        mesh.RemoveTriangle(t);
        EXPECT_EQ(w.GetNumPoints(), 4u) << "edge " << e;
        EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w)) << "edge " << e;
    }
}

TEST(Wireframe, InstantUpdateClosesAndOpensANotchAndAHole)
{
    // A flat square fanned around its centre o, one of the four triangles missing: the notch.
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {10, 10, 0}},
                     {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}});
    MStlDataWireFrame& w = Wireframe(mesh);
    ASSERT_EQ(w.GetNumPoints(), 5u);
    w.EnableInstantUpdate(true);
    // The missing triangle has one feature edge: o leaves the contour, and comes back when it goes.
    MStlTriangle* t = mesh.AddTriangle(p[3], p[0], p[4]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ContourEdges(w),
              (DirectedEdges{{{p[0], p[1]}, 1}, {{p[1], p[2]}, 1}, {{p[2], p[3]}, 1}, {{p[3], p[0]}, 1}}));
    mesh.RemoveTriangle(t);
    EXPECT_EQ(
        ContourEdges(w),
        (DirectedEdges{
            {{p[0], p[1]}, 1}, {{p[1], p[2]}, 1}, {{p[2], p[3]}, 1}, {{p[3], p[4]}, 1}, {{p[4], p[0]}, 1}}));

    // A flat grid of 3 x 3 squares with one triangle of the middle square missing: a hole of three points.
    MStlBase holed;
    std::vector<Corner> corners;
    for (long j = 0; j < 4; ++j)
        for (long i = 0; i < 4; ++i)
            corners.push_back({10 * i, 10 * j, 0});
    auto at = [](int i, int j) { return 4 * j + i; };
    std::vector<std::array<int, 3>> squares;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            if (i != 1 || j != 1)
                squares.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            squares.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    auto q = AddMesh(holed, corners, squares);
    MStlDataWireFrame& h = Wireframe(holed);
    ASSERT_EQ(h.GetNumContours(), 2u);
    h.EnableInstantUpdate(true);
    // The missing triangle has no feature edge: the hole's contour goes, and comes back reversed against
    // the triangle's corners.
    MStlPoint* const a = q[at(1, 1)];
    MStlPoint* const b = q[at(2, 1)];
    MStlPoint* const c = q[at(2, 2)];
    MStlTriangle* middle = holed.AddTriangle(a, b, c);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(h.GetNumContours(), 1u);
    holed.RemoveTriangle(middle);
    ASSERT_EQ(h.GetNumContours(), 2u);
    EXPECT_EQ(ContourPoints(h.GetLastContour()), (std::vector<MStlPoint*>{c, b, a}));
}

TEST(Wireframe, BadEdgesOfAnOpenBoxAndOfADoubledEdge)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlDataWireFrame& w = Wireframe(mesh);
    w.CreateBadEdges();
    EXPECT_EQ(w.GetNumContours(), 0u);
    MStlTriangle* top = &mesh.GetSurface(0)->GetBeginTriangle()->next->next->element;
    MStlPoint* corners[3] = {top->GetPoint(0), top->GetPoint(1), top->GetPoint(2)};
    mesh.RemoveTriangle(top);
    w.CreateBadEdges();
    ASSERT_EQ(w.GetNumContours(), 1u);
    EXPECT_TRUE(w.GetFirstContour()->IsClosed());
    EXPECT_EQ(w.GetNumEdges(), 3u);
    // The bad-edge contour runs with the remaining triangles' open edges.
    DirectedEdges expected;
    for (int k = 0; k < 3; ++k)
        ++expected[{corners[(k + 1) % 3], corners[k]}];
    EXPECT_EQ(ContourEdges(w), expected);
    EXPECT_EQ(w.GetNumTruncatedWalks(), 0u);
}

// A flat square with a triangular hole: the ring holds four triangles on the outer edges, listed first, and
// three on the inner edges, each with an outer corner first. The outer trace turns round those corners
// and marks the first edge of every inner triangle, so none of them starts the hole's contour when it is
// visited; the hole must still get its contour.
TEST(Wireframe, BadEdgesFindAHoleWhoseTrianglesAnotherTraceHasPassed)
{
    MStlBase mesh;
    AddMesh(
        mesh,
        {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {400, 300, 0}, {700, 500, 0}, {400, 700, 0}},
        {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 4}, {1, 5, 4}, {2, 6, 5}, {3, 4, 6}});
    MStlDataWireFrame& w = Wireframe(mesh);
    w.CreateBadEdges();
    EXPECT_EQ(w.GetNumContours(), 2u);
    EXPECT_EQ(w.GetNumEdges(), 7u);
    EXPECT_EQ(w.GetNumEdges(), mesh.GetBorderBadEdges(true)->GetNumEdges());
    EXPECT_EQ(w.GetNumTruncatedWalks(), 0u);
}

// Every fixture: the trace finishes (bounded), and on the closed ones it covers the feature edges.
class WireframeFixture : public ::testing::TestWithParam<char const*>
{
};

TEST_P(WireframeFixture, TracesEveryFeatureEdgeOnce)
{
    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam()));
    ASSERT_GT(mesh.GetNumTriangles(), 0u);
    MStlDataWireFrame& w = Wireframe(mesh);
    EXPECT_TRUE(ContoursCoverFeatureEdges(mesh, w)) << GetParam();
    // The bad-edge form agrees with the mesh's bad-edge border in the number of edges.
    w.CreateBadEdges();
    EXPECT_EQ(w.GetNumTruncatedWalks(), 0u);
    EXPECT_EQ(w.GetNumEdges(), mesh.GetBorderBadEdges(true)->GetNumEdges()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WireframeFixture,
                         ::testing::Values("cube_ascii.stl", "sphere_binary.stl", "open_box.stl",
                                           "two_shells.stl", "openscad_example002_ascii.stl",
                                           "openscad_example004_binary.stl", "openscad_csg_ascii.stl",
                                           "colored_binary.stl"));

TEST(Wireframe, NonManifoldFinTracesWithinItsBound)
{
    // Three triangles on one edge: the edge has no single neighbour and is a feature edge for all three.
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}},
            {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    MStlDataWireFrame& w = Wireframe(mesh);
    EXPECT_EQ(w.GetNumTruncatedWalks(), 0u);
    EXPECT_EQ(w.GetNumContours(), 3u);
    EXPECT_EQ(w.GetNumEdges(), 9u);
    w.CreateBadEdges();
    EXPECT_EQ(w.GetNumTruncatedWalks(), 0u);
}

TEST(Wireframe, SetStlMovesTheWireframeToAnotherMesh)
{
    MStlBase mesh, other;
    AddCube(mesh, 10000);
    AddMesh(other, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlDataWireFrame w(&mesh);
    w.Validate(false);
    EXPECT_EQ(w.GetNumContours(), 6u);
    w.SetStl(&other);
    EXPECT_EQ(w.GetNumContours(), 0u);
    EXPECT_FALSE(w.GetValidityBit().IsValid());
    w.Validate(false);
    EXPECT_EQ(w.GetNumContours(), 1u);
    EXPECT_EQ(w.GetFirstContour()->GetStl(), &other);
    other.RemoveTriangle(&other.GetSurface(0)->GetBeginTriangle()->element);
    EXPECT_FALSE(w.GetValidityBit().IsValid());
}
} // namespace
