#include "QueryTestSupport.h"
#include "triangles/data/storage/MStlCompact.h"
#include "triangles/dataqueries/CollisionWithToleranceQuery.h"
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace QueryTest;
using Detector = MUserOperatorCollisionDetectorWithToleranceMultipart;
using Pairs = std::vector<std::pair<unsigned long, unsigned long>>;

namespace
{
struct CollisionRow
{
    char const* what;
    double tolerance;
    long gap; ///< gap between the two boxes along x, internal units (negative: overlap)
    bool collide;
};
class Multipart : public ::testing::TestWithParam<CollisionRow>
{
};
} // namespace

TEST_P(Multipart, PairsWithinTheTolerance)
{
    auto const& r = GetParam();
    MStlBase a, b;
    AddBox(a, 0, 0, 0, 10000, 10000, 10000);
    AddBox(b, 10000 + r.gap, 0, 0, 20000 + r.gap, 10000, 10000);
    Detector detector;
    detector.SetAllParams(Detector::MParams{r.tolerance});
    EXPECT_EQ(detector.AddPart(&a, MMTransformMatrix()), 0u);
    EXPECT_EQ(detector.AddPart(&b, MMTransformMatrix()), 1u);
    EXPECT_EQ(detector.Operate(), 0);
    Pairs pairs;
    detector.GetCollisions(pairs);
    // Equal triangle counts: the higher index builds the tree and comes first.
    Pairs const expected = r.collide ? Pairs{{1, 0}} : Pairs{};
    EXPECT_EQ(pairs, expected) << r.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Multipart,
    ::testing::Values(CollisionRow{"touching at 0", 0.0, 0, true}, CollisionRow{"apart at 0", 0.0, 1, false},
                      CollisionRow{"crossing at 0", 0.0, -3000, true},
                      CollisionRow{"1 mm apart, 0.5 mm", 5000.0, 10000, false},
                      CollisionRow{"0.4 mm apart, 0.5 mm", 5000.0, 4000, true},
                      CollisionRow{"far, infinite", std::numeric_limits<double>::infinity(), 1000000, true}));

TEST(Multipart, NoPartsOnePartAndPlacement)
{
    Detector detector;
    EXPECT_EQ(detector.Operate(), 1);
    MStlBase a, b, c, empty;
    AddBox(a, 0, 0, 0, 10000, 10000, 10000);
    detector.AddPart(&a, MMTransformMatrix());
    EXPECT_EQ(detector.Operate(), 0);
    Pairs pairs;
    detector.GetCollisions(pairs);
    EXPECT_TRUE(pairs.empty());

    // The same box placed far away by its matrix; a small box beside it; an empty part.
    AddBox(b, 0, 0, 0, 10000, 10000, 10000);
    AddBox(c, 100000, 0, 0, 101000, 1000, 1000);
    AddBox(c, 100000, 5000, 0, 101000, 6000, 1000);
    MMTransformMatrix far;
    far.MakeTranslation(MMPoint3d<double>(90000, 0, 0));
    detector.AddPart(&b, far);
    detector.AddPart(&c, MMTransformMatrix());
    detector.AddPart(&empty, MMTransformMatrix());
    detector.SetAllParams(Detector::MParams{0.0});
    EXPECT_EQ(detector.Operate(), 0);
    detector.GetCollisions(pairs);
    // c (24 triangles) builds the first tree and meets b; b meets nothing else.
    EXPECT_EQ(pairs, (Pairs{{2, 1}}));
}

// Four parts all within the tolerance of each other: the largest builds the first tree and meets the others
// in ascending (count, index) order; among equal counts the higher index is taken first as the tree.
TEST(Multipart, PairsAreListedPerTreeInTheOrderOfTheCounts)
{
    MStlBase box, first, square, second;
    AddBox(box, 0, 0, 0, 10000, 10000, 10000);
    auto add = [](MStlBase& mesh, long x0, long y0, long x1, long y1, long x2, long y2, long z) {
        long const a[3] = {x0, y0, z}, b[3] = {x1, y1, z}, c[3] = {x2, y2, z};
        AddTriangle(mesh, a, b, c);
    };
    add(first, 0, 0, 10000, 0, 0, 10000, 11000);
    add(square, 0, 0, 10000, 0, 10000, 10000, 13000);
    add(square, 0, 0, 10000, 10000, 0, 10000, 13000);
    add(second, 0, 0, 10000, 0, 0, 10000, 12000);
    Detector detector;
    detector.AddPart(&box, MMTransformMatrix());    // 0: 12 triangles
    detector.AddPart(&first, MMTransformMatrix());  // 1: 1
    detector.AddPart(&square, MMTransformMatrix()); // 2: 2
    detector.AddPart(&second, MMTransformMatrix()); // 3: 1
    ASSERT_EQ(detector.Operate(), 0);
    Pairs pairs;
    detector.GetCollisions(pairs);
    EXPECT_EQ(pairs, (Pairs{{0, 1}, {0, 3}, {0, 2}, {2, 1}, {2, 3}, {3, 1}}));
}

TEST(Multipart, CompactPartsCollideAsTheirStandardForms)
{
    MStlBase a, big, bigSource;
    AddBox(a, 0, 0, 0, 10000, 10000, 10000);
    // 24 triangles: the compact part has more triangles and builds its tree over indices.
    AddBox(bigSource, 10000, 0, 0, 20000, 10000, 10000);
    AddBox(bigSource, 10000, 20000, 0, 20000, 30000, 10000);
    MStlCompact compact;
    compact.ConvertFromStlBase(&bigSource, nullptr);
    ASSERT_EQ(compact.GetNumTriangles(), 24u);
    using CompactHandle =
        TrevMesh::StlCompact::Handle::MeshConst<TrevMesh::StlCompact::Handle::FeaturesCheckerAssert>;
    auto const n = TrevMesh::Utils::GetNormal<MMPoint3d<double>>(CompactHandle(&compact), 0);
    EXPECT_NEAR(n.Dot(n), 1.0, 1e-12);
    for (double tolerance : {0.0, 5000.0})
        for (long gap : {0L, 3000L})
        {
            Detector detector;
            detector.SetAllParams(Detector::MParams{tolerance});
            MMTransformMatrix shift;
            shift.MakeTranslation(MMPoint3d<double>(static_cast<double>(gap), 0, 0));
            detector.AddPart(&a, MMTransformMatrix());
            detector.AddPart(&compact, shift);
            detector.Operate();
            Pairs pairs;
            detector.GetCollisions(pairs);
            bool const expected = static_cast<double>(gap) <= tolerance;
            Pairs const wanted = expected ? Pairs{{1, 0}} : Pairs{};
            EXPECT_EQ(pairs, wanted) << tolerance << " " << gap;
        }
}

// A compact part met by a larger part's tree, and two compact parts, collide as their standard forms.
TEST(Multipart, CompactPartsAreMetByTreesOfEitherKind)
{
    MStlBase smallSource, bigSource, big;
    AddBox(smallSource, 0, 0, 0, 10000, 10000, 10000);
    for (MStlBase* m : {&bigSource, &big})
    {
        AddBox(*m, 10000, 0, 0, 20000, 10000, 10000);
        AddBox(*m, 10000, 20000, 0, 20000, 30000, 10000);
    }
    MStlCompact small, bigCompact;
    small.ConvertFromStlBase(&smallSource, nullptr);
    bigCompact.ConvertFromStlBase(&bigSource, nullptr);
    ASSERT_EQ(small.GetNumTriangles(), 12u);
    struct Row
    {
        char const* what;
        bool compactBig;
    };
    for (Row const row :
         {Row{"standard tree, compact other", false}, Row{"compact tree, compact other", true}})
        for (double tolerance : {0.0, 5000.0})
            for (long gap : {0L, 3000L, 6000L})
            {
                Detector detector;
                detector.SetAllParams(Detector::MParams{tolerance});
                MMTransformMatrix shift;
                shift.MakeTranslation(MMPoint3d<double>(-static_cast<double>(gap), 0, 0));
                detector.AddPart(&small, shift);
                if (row.compactBig)
                    detector.AddPart(&bigCompact, MMTransformMatrix());
                else
                    detector.AddPart(&big, MMTransformMatrix());
                EXPECT_EQ(detector.Operate(), 0);
                Pairs pairs;
                detector.GetCollisions(pairs);
                // The larger part builds the tree and comes first.
                Pairs const wanted = static_cast<double>(gap) <= tolerance ? Pairs{{1, 0}} : Pairs{};
                EXPECT_EQ(pairs, wanted) << row.what << " " << tolerance << " " << gap;
            }
}

namespace
{
// A stand-in for a compact-mesh handle: one triangle of three corners.
struct OneTriangleHandle
{
    MMPoint3d<double> corners[3];
    MMPoint3d<double> GetVertex(unsigned long, int k) const { return corners[k]; }
};
} // namespace

// The unit normal of a compact triangle follows its corner order, is found for coordinates whose cross
// product would overflow when squared, and is zero for a triangle without area.
TEST(CompactNormal, FollowsTheCornersWithoutOverflowAndIsZeroWithoutArea)
{
    using P = MMPoint3d<double>;
    double const big = 1e154;
    struct Row
    {
        char const* what;
        OneTriangleHandle triangle;
        P normal;
    } const rows[] = {
        {"counter-clockwise in z = 0", {{P(0, 0, 0), P(4, 0, 0), P(0, 3, 0)}}, P(0, 0, 1)},
        {"clockwise", {{P(0, 0, 0), P(0, 3, 0), P(4, 0, 0)}}, P(0, 0, -1)},
        {"slanted", {{P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)}}, P(1, 1, 1) * (1 / std::sqrt(3.0))},
        {"a cross product of 1e308", {{P(0, 0, 0), P(big, 0, 0), P(0, big, 0)}}, P(0, 0, 1)},
        {"collinear corners", {{P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)}}, P(0, 0, 0)},
    };
    for (Row const& r : rows)
    {
        P const n = TrevMesh::Utils::GetNormal<P>(r.triangle, 0);
        EXPECT_NEAR(n.x, r.normal.x, 1e-12) << r.what;
        EXPECT_NEAR(n.y, r.normal.y, 1e-12) << r.what;
        EXPECT_NEAR(n.z, r.normal.z, 1e-12) << r.what;
    }
}
