#include "FixingTestSupport.h"
#include "triangles/fixing/MStlBaseOperatorRaycast.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using FixingTest::AddOrientedBox;
using P = MMPoint3d<double>;

namespace
{
struct RayRow
{
    char const* what;
    P origin, direction;
    bool tree; ///< the cached-tree path instead of the projection path
};
class BoxRay : public ::testing::TestWithParam<RayRow>
{
};
} // namespace

TEST_P(BoxRay, TwoHitsBehindAndInFrontWithTheirFacing)
{
    auto const& r = GetParam();
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlBaseOperatorRaycast ray;
    ray.SetUseMeshQueriesRaycast(r.tree);
    ray.SetStl(&mesh);
    ray.SetRay(r.origin, r.direction);
    ray.Operate();
    auto const& hits = *ray.GetResult();
    ASSERT_EQ(hits.size(), 2u) << r.what;
    auto first = hits.begin(), second = std::next(first);
    EXPECT_EQ(first->isAlongRay, 0) << r.what;
    EXPECT_EQ(second->isAlongRay, 1) << r.what;
    EXPECT_LT(first->distance, second->distance);
    P const d1 = first->hitPoint - r.origin, d2 = second->hitPoint - r.origin;
    EXPECT_LT(d1.Dot(r.direction), 0) << r.what;
    EXPECT_GT(d2.Dot(r.direction), 0) << r.what;
    if (!r.tree)
    {
        // Every point carries its side code.
        mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NE(node->element.GetPoint(k)->GetStatusByte(), 0);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoxRay,
                         ::testing::Values(RayRow{"up through the diagonals", P(500, 500, 500), P(0, 0, 1), false},
                                           RayRow{"down", P(500, 500, 500), P(0, 0, -1), false},
                                           RayRow{"along x", P(500, 500, 500), P(2, 0, 0), false},
                                           RayRow{"oblique", P(300, 400, 500), P(1, 2, 3), false},
                                           RayRow{"through a shared edge", P(300, 300, 500), P(1, 1, 0), false},
                                           RayRow{"tree path up", P(500, 300, 500), P(0, 0, 1), true},
                                           RayRow{"tree path oblique", P(300, 400, 500), P(1, 2, 3), true}));

TEST(Raycast, DistancesAlongTheAxisAndNoMesh)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlBaseOperatorRaycast ray;
    ray.SetStl(&mesh);
    ray.SetRay(P(500, 500, 500), P(0, 0, 1));
    ray.Operate();
    auto const& hits = *ray.GetResult();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits.begin()->distance, 0.0, 1e-6);
    EXPECT_NEAR(std::next(hits.begin())->distance, 1000.0, 1e-6);
    ray.ClearOperator();
    ray.Operate();
    EXPECT_TRUE(ray.GetResult()->empty());
}

TEST(Raycast, EdgeOnTrianglesAreNeverHitAndSharedEdgesOnce)
{
    char along = 0;
    // Edge-on (zero area) triangle.
    EXPECT_EQ(_PositionOfPointToTriangle(P(0, 0, 0), P(1, 1, 0), P(2, 2, 0), P(1, 1, 0), along), -1);
    // Two triangles sharing the edge (0,0)-(10,10): the point on the edge belongs to exactly one of them.
    int const a = _PositionOfPointToTriangle(P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(5, 5, 0), along);
    int const b = _PositionOfPointToTriangle(P(0, 0, 0), P(10, 10, 0), P(0, 10, 0), P(5, 5, 0), along);
    EXPECT_EQ((a > 0) + (b > 0), 1);
    // The same with the second triangle wound the other way.
    int const c = _PositionOfPointToTriangle(P(0, 0, 0), P(0, 10, 0), P(10, 10, 0), P(5, 5, 0), along);
    EXPECT_EQ((a > 0) + (c > 0), 1);
}

// Hits are ordered by distance, then hit point, then the triangles' corner minima and maxima (x, y, z), their
// normals and last the mask index of their surfaces.
TEST(RaycastCompareOrder, TiesFallToHitPointsCornerBoxesNormalsAndSurfaces)
{
    using C = std::array<long, 9>;
    struct Row
    {
        char const* what;
        C a, b;
        double distanceA, distanceB;
        P hitA, hitB;
        bool otherSurface; ///< b in a second surface
    };
    C const flat = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    Row const rows[] = {
        {"distance", flat, flat, 1, 2, P(5, 0, 0), P(0, 0, 0), false},
        {"hit x", flat, flat, 1, 1, P(0, 5, 5), P(1, 0, 0), false},
        {"hit y", flat, flat, 1, 1, P(1, 0, 5), P(1, 1, 0), false},
        {"hit z", flat, flat, 1, 1, P(1, 1, 0), P(1, 1, 1), false},
        {"smallest x", flat, {1, 0, 0, 10, 0, 0, 1, 10, 0}, 1, 1, P(), P(), false},
        {"smallest y", flat, {0, 1, 0, 10, 1, 0, 0, 10, 0}, 1, 1, P(), P(), false},
        {"smallest z", flat, {0, 0, 1, 10, 0, 1, 0, 10, 1}, 1, 1, P(), P(), false},
        {"largest x", flat, {0, 0, 0, 11, 0, 0, 0, 10, 0}, 1, 1, P(), P(), false},
        {"largest y", flat, {0, 0, 0, 10, 0, 0, 0, 11, 0}, 1, 1, P(), P(), false},
        {"largest z", flat, {0, 0, 0, 10, 0, 0, 0, 10, 1}, 1, 1, P(), P(), false},
        {"normal x", {0, 0, 0, 10, 0, 10, 0, 10, 0}, {0, 0, 0, 0, 10, 0, 10, 0, 10}, 1, 1, P(), P(), false},
        {"normal z", {0, 0, 0, 0, 10, 0, 10, 0, 0}, flat, 1, 1, P(), P(), false},
        {"surface", flat, flat, 1, 1, P(), P(), true},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MStlBase mesh;
        auto add = [&](C const& c, MStlSurface* surface) {
            return &mesh.AddTriangle(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], surface)->element;
        };
        MStlTriangle* ta = add(r.a, nullptr);
        MStlTriangle* tb = add(r.b, r.otherSurface ? mesh.AddNewSurface() : nullptr);
        ASSERT_EQ(ta->GetSurface() != tb->GetSurface(), r.otherSurface);
        mesh.RecalculateNormals(false);
        RaycastIntersection a, b;
        a.triangle = ta;
        a.distance = r.distanceA;
        a.hitPoint = r.hitA;
        b.triangle = tb;
        b.distance = r.distanceB;
        b.hitPoint = r.hitB;
        RaycastCompare const before;
        EXPECT_TRUE(before(a, b));
        EXPECT_FALSE(before(b, a));
    }
}

// The tree path skips a triangle whose normal is within 0.0010358009 of perpendicular to the direction as
// given (not normalised): the same line with a ten times longer direction meets it.
TEST(Raycast, TreePathSkipsTrianglesAlmostParallelToTheGivenDirection)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 1000, 0, 0, 0, 1000, 0, nullptr);
    mesh.RecalculateNormals(false);
    for (double scale : {1.0, 10.0})
    {
        MStlBaseOperatorRaycast ray;
        ray.SetUseMeshQueriesRaycast(true);
        ray.SetStl(&mesh);
        ray.SetRay(P(100, 100, -0.1), P(scale, 0, scale * 0.0005));
        ray.Operate();
        auto const& hits = *ray.GetResult();
        if (scale == 1.0)
        {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits.begin()->hitPoint.x, 300.0, 1e-6);
        EXPECT_NEAR(hits.begin()->hitPoint.z, 0.0, 1e-9);
        EXPECT_NEAR(hits.begin()->distance, std::hypot(200.0, 0.1), 1e-6);
        EXPECT_EQ(hits.begin()->isAlongRay, 1);
    }
}

// A ray through an edge shared by two triangles goes to the one the tie-break names: with the projected
// triangles counter-clockwise, the one on whose side the edge runs up (or, for a level edge, to the right);
// clockwise, the reverse, so the same triangle of the pair owns the edge either way.
TEST(Raycast, ASharedEdgeBelongsToTheTriangleTheTieBreakNames)
{
    using C = std::array<long, 6>;
    struct Row
    {
        char const* what;
        C owner, other; // x, y of the three corners, z 0
        double x, y;    // where the ray goes up
    } const rows[] = {
        {"level edge, counter-clockwise: the upper one", {0, 5, 10, 5, 5, 10}, {5, 0, 10, 5, 0, 5}, 3, 5},
        {"level edge, clockwise: the upper one", {0, 5, 5, 10, 10, 5}, {5, 0, 0, 5, 10, 5}, 3, 5},
        {"upright edge, counter-clockwise: the left one", {5, 0, 5, 10, 0, 5}, {5, 0, 10, 5, 5, 10}, 5, 3},
        {"upright edge, clockwise: the left one", {5, 0, 0, 5, 5, 10}, {5, 0, 5, 10, 10, 5}, 5, 3},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MStlBase mesh;
        auto add = [&](C const& c) {
            return &mesh.AddTriangle(c[0], c[1], 0, c[2], c[3], 0, c[4], c[5], 0, nullptr)->element;
        };
        MStlTriangle* owner = add(r.owner);
        add(r.other);
        mesh.RecalculateNormals(false);
        MStlBaseOperatorRaycast ray;
        ray.SetStl(&mesh);
        ray.SetRay(P(r.x, r.y, -10), P(0, 0, 1));
        ray.Operate();
        ASSERT_EQ(ray.GetResult()->size(), 1u);
        EXPECT_EQ(ray.GetResult()->begin()->triangle, owner);
    }
}
