/*
 * Compares plane coefficients, a growing list of border point pointers and the base mesh operator
 * with fixed expected values. The plane cases run through one parameterised test, which computes
 * each plane from three points and again from a triangle over the same points. The list tests
 * watch count and capacity together, because memory is taken in steps and handed back on removal.
 * The operator test works with mesh addresses that point to no object, so it covers pointer
 * handling and virtual dispatch but no mesh access.
 */
#include "triangles/data/mesh/MStlMemberOperator.h"
#include "triangles/data/mesh/MStlPlane.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
struct PlaneCase
{
    // Describes the case for a reader of the table; the test body does not use it.
    const char* what;
    // Three corners as x, y, z after one another, so corner k starts at index 3 * k.
    std::array<long, 9> corners;
    // The a, b, c, d of ax + by + cz + d = 0, with the normal left at the length of the cross
    // product. For "slanted" the differences (1, 2, 3) and (4, 6, 5) give (-8, 7, -2), and d =
    // -(-8 + 7 - 2) = 3.
    std::array<double, 4> expected;
};

class StlPlaneTest : public ::testing::TestWithParam<PlaneCase>
{
};

TEST_P(StlPlaneTest, Calculate)
{
    auto const& c = GetParam();
    MStlPoint p[3];
    for (int k = 0; k < 3; ++k)
        p[k]._SetRaw(c.corners[3 * k], c.corners[3 * k + 1], c.corners[3 * k + 2]);
    MStlPlane plane;
    EXPECT_EQ(plane.a, 0.0);
    EXPECT_EQ(plane.d, 0.0);
    plane.Calculate(&p[0], &p[1], &p[2]);
    EXPECT_DOUBLE_EQ(plane.a, c.expected[0]);
    EXPECT_DOUBLE_EQ(plane.b, c.expected[1]);
    EXPECT_DOUBLE_EQ(plane.c, c.expected[2]);
    EXPECT_DOUBLE_EQ(plane.d, c.expected[3]);
    MStlTriangle t;
    for (int k = 0; k < 3; ++k)
        t._SetPoint(k, &p[k]);
    // The triangle overload has to agree with the three-point one, so corner order must survive
    // _SetPoint.
    MStlPlane fromTriangle;
    fromTriangle.Calculate(t);
    EXPECT_EQ(fromTriangle.c, plane.c);
    EXPECT_EQ(fromTriangle.d, plane.d);
}

INSTANTIATE_TEST_SUITE_P(
    Planes, StlPlaneTest,
    ::testing::Values(PlaneCase{"xy plane", {0, 0, 0, 10, 0, 0, 10, 10, 0}, {0, 0, 100, 0}},
                      PlaneCase{"z = 1", {1, 1, 1, 2, 1, 1, 1, 2, 1}, {0, 0, 1, -1}},
                      PlaneCase{"x = 5, clockwise", {5, 0, 0, 5, 0, 10, 5, 10, 10}, {-100, 0, 0, 500}},
                      // No component of either difference is 0: every product of the cross product counts.
                      PlaneCase{"slanted", {1, 1, 1, 2, 3, 4, 5, 7, 6}, {-8, 7, -2, 3}},
                      // Differences are exact in integers even far from the origin.
                      PlaneCase{
                          "far away",
                          {4000000000000000001, 0, 0, 4000000000000000002, 0, 0, 4000000000000000002, 1, 0},
                          {0, 0, 1, 0}}));

// Five additions take the capacity from 0 to 4 and then to 8. Going down, 4 of 8 keeps the memory,
// 3 of 8 trims it to exactly 3, and the last removal releases it.
TEST(PointCurveInfo, GrowsByFourAndShrinksToFit)
{
    std::array<MStlSurfaceBorderPoint, 5> border;
    MStlPointCurveInfo info;
    EXPECT_EQ(info.GetCapacity(), 0u);
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(info.AddPoint(&border[i]), i);
    EXPECT_EQ(info.GetCount(), 5u);
    EXPECT_EQ(info.GetCapacity(), 8u);
    info.RemovePoint(&border[0]);
    EXPECT_EQ(info.GetCount(), 4u);
    EXPECT_EQ(info.GetCapacity(), 8u);
    info.RemovePoint(&border[2]);
    EXPECT_EQ(info.GetCount(), 3u);
    EXPECT_EQ(info.GetCapacity(), 3u);
    // The u suffix selects removal by index; a plain 0 could also be taken as a null pointer. The
    // list is 1, 3, 4 here, so 3 and 4 remain.
    info.RemovePoint(0u);
    EXPECT_EQ(info.GetCount(), 2u);
    EXPECT_EQ(info.GetCapacity(), 3u);
    // Order is kept through the shifts and reallocations.
    EXPECT_EQ(info.GetPoint(0), &border[3]);
    EXPECT_EQ(info.GetPoint(1), &border[4]);
    info.RemovePoint(1u);
    info.RemovePoint(0u);
    EXPECT_EQ(info.GetCount(), 0u);
    EXPECT_EQ(info.GetCapacity(), 0u);
    EXPECT_EQ(info.begin(), info.end());
}

TEST(PointCurveInfo, RemovingWhatIsNotListedChangesNothing)
{
    std::array<MStlSurfaceBorderPoint, 3> border;
    MStlPointCurveInfo info;
    info.AddPoint(&border[0]);
    info.AddPoint(&border[1]);
    info.RemovePoint(&border[2]);
    // With two entries, index 2 is the first one out of range.
    info.RemovePoint(2u);
    EXPECT_EQ(info.GetCount(), 2u);
    EXPECT_EQ(info.GetCapacity(), 4u);
    info.ClearArray();
    EXPECT_EQ(info.GetCount(), 0u);
    EXPECT_EQ(info.GetCapacity(), 0u);
}

TEST(PointCurveInfo, EmptyInfo)
{
    MStlPointCurveInfo info;
    EXPECT_FALSE(info.IsOnContour(nullptr));
    EXPECT_EQ(info.NumTopologicalEdges(), 0u);
    MStlSurfaceBorderPoint free;
    EXPECT_EQ(MStlPointCurveInfo::GetCurveInfo(&free), nullptr);
    // The cast picks the overload for const points, which must also give null for a point that has
    // no curve info.
    EXPECT_EQ(MStlPointCurveInfo::GetCurveInfo(static_cast<MStlSurfaceBorderPoint const*>(&free)), nullptr);
}

class FollowingOperator : public MStlMemberOperator
{
public:
    using MStlMemberOperator::MStlMemberOperator;
    void TranslateSupport(long dx, long dy, long dz) override { moved += dx + dy + dz; }
    long moved = 0;
};

TEST(MemberOperator, BaseConstructorsAndNoOps)
{
    // These addresses belong to no object. The test holds as long as the operator merely stores
    // and returns them; reading through them would be undefined.
    auto* mesh = reinterpret_cast<MStlBase*>(0x10);
    auto* other = reinterpret_cast<MStlBase*>(0x20);
    MStlMemberOperator op(mesh);
    // The base binds neither to the mesh it is asked for: a new one to none, a copy to this one's.
    std::unique_ptr<MStlMemberOperator> fresh(op.VirtualConstructor(other));
    std::unique_ptr<MStlMemberOperator> clone(op.CloneConstructor(other));
    EXPECT_EQ(fresh->GetStl(), nullptr);
    EXPECT_EQ(clone->GetStl(), mesh);
    MStlMemberOperator copied(op);
    EXPECT_EQ(copied.GetStl(), mesh);
    MMPoint3dIntegerTypes<long> centre{0, 0, 0};
    op.Clear();
    op.TranslateSupport(1, 2, 3);
    op.RotateSupport(1, 2, 3, centre);
    op.MirrorSupport(0, 5);
    FollowingOperator derived(nullptr);
    MStlMemberOperator& base = derived;
    // The call goes through a base reference, so the sum 1 + 2 + 3 = 6 arrives only if
    // TranslateSupport is dispatched virtually.
    base.TranslateSupport(1, 2, 3);
    EXPECT_EQ(derived.moved, 6);
}
} // namespace
