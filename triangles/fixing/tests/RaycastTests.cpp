#include "FixingTestSupport.h"
#include "triangles/fixing/MStlBaseOperatorRaycast.h"

#include <gtest/gtest.h>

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
