// The neighbourhood sampler against small flat meshes whose cuts with the sphere are worked out by hand:
// the polygon of each triangle inside the sphere, the midpoint of a lone arc, the weights of the fan
// about each polygon's centroid, the vector area, the merge of points closer than the merge distance,
// edges that only touch the sphere or meet it beyond their ends; and the adjacency at an edge that more
// than two triangles share.
#include "analysis/surface/curvature/MNeighborhoodPointsSampler.h"

#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace NeighbourhoodTest
{
using P = MMPoint3d<double>;
using Sampler = MNeighborhoodPointsSampler<MAdjacentTrianglesCalculatorCached>;

// A mesh of the given corners and triangles (indices), normals up to date; the triangles the mesh took, in
// that order.
struct FlatMesh
{
    FlatMesh(std::vector<std::array<long, 3>> const& corners, std::vector<std::array<int, 3>> const& faces)
    {
        std::vector<MStlPoint*> points;
        for (auto const& c : corners)
            points.push_back(mesh.AddPoint(c[0], c[1], c[2], false));
        for (auto const& f : faces)
            if (MStlTriangle* t = mesh.AddTriangle(points[f[0]], points[f[1]], points[f[2]]))
                triangles.push_back(t);
        mesh.UpdateNormals(true);
    }
    MStlBase mesh;
    std::vector<MStlTriangle*> triangles;
};

struct Cloud
{
    std::vector<P> points;
    std::vector<double> weights;
    P normal;
};

Cloud Sample(FlatMesh& m, std::size_t start, P centre, double radius)
{
    MAdjacentTrianglesCalculatorCached adjacency(MStlBaseContainer(&m.mesh), -1.0);
    Cloud c;
    c.normal = P(7, 7, 7);
    Sampler::AddPointsInNeighborhood(c.points, c.weights, c.normal, m.triangles[start], centre, radius,
                                     adjacency);
    return c;
}

void ExpectNear(P const& got, P const& want, double tolerance, char const* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// How a triangle's edges meet the sphere: the polygon inside it and the edges that reach into it.
struct CutRow
{
    char const* what;
    std::array<std::array<long, 3>, 3> corners;
    double radius; // about the origin
    std::vector<P> polygon;
    std::array<bool, 3> crosses;
};

void PrintTo(CutRow const& row, std::ostream* out)
{
    *out << row.what;
}

class TriangleCut : public ::testing::TestWithParam<CutRow>
{
};

TEST_P(TriangleCut, GivesThePolygonInsideAndTheEdgesThatReachIn)
{
    CutRow const& row = GetParam();
    FlatMesh m({row.corners[0], row.corners[1], row.corners[2]}, {{0, 1, 2}});
    std::vector<P> polygon;
    bool crosses[3] = {true, true, true};
    Sampler::GetIntersectionVertices(polygon, crosses, m.triangles[0], P(0, 0, 0), row.radius);
    ASSERT_EQ(polygon.size(), row.polygon.size()) << row.what;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        ExpectNear(polygon[i], row.polygon[i], 1e-9, row.what);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(crosses[k], row.crosses[k]) << row.what << ", edge " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TriangleCut,
    ::testing::Values(
        CutRow{"corners inside",
               {{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}},
               5,
               {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
               {true, true, true}},
        CutRow{"one corner inside: the two exits",
               {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}},
               5,
               {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}},
               {true, false, true}},
        // y = 5 touches the circle of radius 5 at (0, 5): one root, taken as entry and exit, no crossing.
        CutRow{"an edge tangent to the sphere",
               {{{-7, 5, 0}, {7, 5, 0}, {0, 12, 0}}},
               5,
               {{0, 5, 0}, {0, 5, 0}},
               {false, false, false}},
        // The line y = 3 meets the circle at x = -4 and 4: parameters 1.6 and 2.4 of the first edge.
        CutRow{"a line that meets the sphere beyond the edge's end",
               {{{-20, 3, 0}, {-10, 3, 0}, {-15, -10, 0}}},
               5,
               {},
               {false, false, false}},
        CutRow{"a line that meets the sphere before the edge's start",
               {{{-10, 3, 0}, {-20, 3, 0}, {-15, -10, 0}}},
               5,
               {},
               {false, false, false}}),
    [](auto const& info) {
        std::string name;
        for (char const* c = info.param.what; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// O = (0, 0), A = (7000, 0), B = (0, 7000), D = (7000, 7000); the sphere of radius 5000 about O. The
// triangle OAB holds the pentagon O, (5000, 0), (4000, 3000), (3000, 4000), (0, 5000): its hypotenuse
// enters the sphere at 3/7 and leaves at 4/7 (a 3-4-5 triangle). The triangle BAD beyond it is cut along
// one arc only: its two crossings and the arc's midpoint M = 5000 (1, 1) / sqrt 2.
//
// The pentagon's centroid is g = (2400, 2400); the fan g P_i P_(i+1) has the areas 6e6, 2.7e6, 1.1e6,
// 2.7e6 and 6e6 (sum 1.85e7). The arc's triangle has the area a = 2.5e6 sqrt 2 - 3.5e6, a third of it
// about each side. Each weight is the sum of the fan areas next to a point: g gets all of its polygon's,
// a corner the two beside it.
TEST(NeighbourhoodSampler, WeightsAreTheFanAreasAboutEachPolygonsCentroid)
{
    FlatMesh m({{0, 0, 0}, {7000, 0, 0}, {0, 7000, 0}, {7000, 7000, 0}}, {{0, 1, 2}, {2, 1, 3}});
    double const s = 2500 * std::sqrt(2.0);
    double const a = 2.5e6 * std::sqrt(2.0) - 3.5e6;
    double const g = (7000 + s) / 3;
    std::vector<std::pair<P, double>> const expected{{{0, 0, 0}, 1.2e7},
                                                     {{0, 5000, 0}, 8.7e6},
                                                     {{2400, 2400, 0}, 1.85e7},
                                                     {{3000, 4000, 0}, 3.8e6 + 2 * a / 3},
                                                     {{g, g, 0}, a},
                                                     {{s, s, 0}, 2 * a / 3},
                                                     {{4000, 3000, 0}, 3.8e6 + 2 * a / 3},
                                                     {{5000, 0, 0}, 8.7e6}};
    for (std::size_t start : {0u, 1u})
    {
        Cloud const c = Sample(m, start, P(0, 0, 0), 5000);
        // Map order (x, then y): the crossings that both triangles compute are one point each.
        ASSERT_EQ(c.points.size(), expected.size()) << "from triangle " << start;
        ASSERT_EQ(c.weights.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            ExpectNear(c.points[i], expected[i].first, 1e-6, "point");
            EXPECT_NEAR(c.weights[i], expected[i].second, 1e-3) << "weight of point " << i;
        }
        ExpectNear(c.normal, P(0, 0, 1.85e7 + a), 1e-3, "vector area");
    }
}

// As above, with D raised to (7000, 7000, 7000): the triangle BAD leaves the plane of the centre and is
// still cut along one arc only (its edges AD and DB stay 7000 from O). The arc's midpoint is found about
// the centre's projection onto BAD's plane, so it lies on the sphere and in that plane; it is the one
// sampled point off z = 0 on the sphere (the other, BAD's centroid, lies inside).
TEST(NeighbourhoodSampler, TheArcOfANeighbourOutOfTheCentresPlaneIsTakenInThatPlane)
{
    FlatMesh m({{0, 0, 0}, {7000, 0, 0}, {0, 7000, 0}, {7000, 7000, 7000}}, {{0, 1, 2}, {2, 1, 3}});
    Cloud const c = Sample(m, 0, P(0, 0, 0), 5000);
    P const unitNormal = P(-1, -1, 1) * (1.0 / std::sqrt(3.0)); // of BAD
    int offPlane = 0, onSphere = 0;
    for (P const& p : c.points)
    {
        if (std::fabs(p.z) < 1e-6)
            continue;
        ++offPlane;
        EXPECT_NEAR(unitNormal.Dot(p - P(0, 7000, 0)), 0.0, 1e-6) << "in BAD's plane";
        if (std::fabs(p.Length() - 5000) < 1e-6)
            ++onSphere;
    }
    EXPECT_EQ(offPlane, 2);
    EXPECT_EQ(onSphere, 1);
}

// T = (O, Q, B) lies inside a sphere about O of radius 5000 + delta; its neighbour (B, Q, R) runs from Q
// along the x axis, out of the sphere at x = 5000 + delta. That exit lies delta from Q: one point with
// both weights when delta^2 is below the merge distance (0.0186^2), two points above it.
TEST(NeighbourhoodSampler, PointsCloserThanTheMergeDistanceBecomeOne)
{
    struct Row
    {
        double delta;
        std::size_t nearQ;
    };
    FlatMesh m({{0, 0, 0}, {5000, 0, 0}, {0, 5000, 0}, {7000, 0, 0}}, {{0, 1, 2}, {2, 1, 3}});
    for (Row const row : {Row{0.018, 1}, Row{0.019, 2}})
    {
        Cloud const c = Sample(m, 0, P(0, 0, 0), 5000 + row.delta);
        // O, Q, B, both centroids, the exit by Q and the entry on the edge from R to B.
        EXPECT_EQ(c.points.size(), 7u - (2 - row.nearQ)) << row.delta;
        std::vector<std::size_t> near;
        for (std::size_t i = 0; i < c.points.size(); ++i)
            if ((c.points[i] - P(5000, 0, 0)).Length() < 0.1)
                near.push_back(i);
        ASSERT_EQ(near.size(), row.nearQ) << row.delta;
        // The first point in map order stays: Q itself.
        EXPECT_EQ(c.points[near[0]], P(5000, 0, 0)) << row.delta;
    }
}

// S = ((7, 5), (-7, 5), (0, -2)) holds the centre; its edge along y = 5 touches the sphere of radius 5
// and sets no crossing flag, so its neighbour N above that line is not visited: S alone is handled, which
// gives no points and S's own normal.
TEST(NeighbourhoodSampler, ANeighbourAcrossAnEdgeThatOnlyTouchesTheSphereIsNotVisited)
{
    FlatMesh m({{7, 5, 0}, {-7, 5, 0}, {0, -2, 0}, {0, 12, 0}}, {{0, 1, 2}, {1, 0, 3}});
    Cloud const touching = Sample(m, 0, P(0, 0, 0), 5);
    EXPECT_TRUE(touching.points.empty());
    EXPECT_TRUE(touching.weights.empty());
    EXPECT_EQ(touching.normal, P(0, 0, 1));
    // A sphere a little larger crosses that edge and reaches N.
    Cloud const crossing = Sample(m, 0, P(0, 0, 0), 5.5);
    EXPECT_FALSE(crossing.points.empty());
    EXPECT_GT(crossing.normal.z, 0.0);
}

// Three triangles on the edge from a to b, each holding it from b to a, and one holding it from a to b
// like T: each triangle's neighbour across the edge is the first triangle (in the order the mesh lists
// them at its corners) that runs the edge the other way, kept only when its normal passes the crease.
TEST(TriangleAdjacency, ANonManifoldEdgeGivesTheFirstTriangleThatRunsItTheOtherWay)
{
    struct Row
    {
        char const* what;
        std::vector<std::array<int, 3>> faces; // T is the first
        double minCosine;
        int neighbourOfT;     // index into faces, -1: none
        int neighbourOfFirst; // the neighbour of the face T gets (or of face 1), back across the edge
    };
    // a, b, c in the plane; d in the plane beyond the edge; e lifted (its face turns 58 degrees); f above.
    std::vector<std::array<long, 3>> const corners{{0, 0, 0},       {1000, 0, 0},     {0, 1000, 0},
                                                   {500, -1000, 0}, {500, -500, 800}, {500, 500, 500}};
    for (Row const& row : {Row{"flat one first", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}, -1.0, 1, 0},
                           Row{"lifted one first", {{0, 1, 2}, {1, 0, 4}, {1, 0, 3}}, -1.0, 1, 0},
                           Row{"a triangle running the edge as T does is no neighbour",
                               {{0, 1, 2}, {0, 1, 5}, {1, 0, 3}},
                               -1.0,
                               2,
                               0},
                           Row{"the first is past the crease: none, though the second is flat",
                               {{0, 1, 2}, {1, 0, 4}, {1, 0, 3}},
                               0.8660254037844387,
                               -1,
                               -1}})
    {
        FlatMesh m(corners, row.faces);
        ASSERT_EQ(m.triangles.size(), row.faces.size()) << row.what;
        MAdjacentTrianglesCalculatorCached adjacency(MStlBaseContainer(&m.mesh), row.minCosine);
        MStlTriangle* const n = adjacency.GetNeighbour(*m.triangles[0], 0);
        EXPECT_EQ(n, row.neighbourOfT < 0 ? nullptr : m.triangles[row.neighbourOfT]) << row.what;
        if (row.neighbourOfT > 0 && n != nullptr)
            EXPECT_EQ(adjacency.GetNeighbour(*n, 0), m.triangles[row.neighbourOfFirst]) << row.what;
    }
}

} // namespace NeighbourhoodTest
