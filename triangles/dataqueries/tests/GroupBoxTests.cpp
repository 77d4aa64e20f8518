/*
 * Checks an axis-aligned group box against hand-worked values and, where the build defines
 * TREV_HAVE_FCL, against FCL on random placements. The tests go from empty boxes through volume,
 * distance and appending to the growth that a triangle's box would cause, and end with the overlap
 * of two boxes when a matrix places the second relative to the first. Exact contact is settled by
 * the hand-worked overlap test alone, because the random test skips pairs that are too near to
 * touching.
 */
#include "triangles/dataqueries/TrianglesGroupBBox3D.h"

#include <gtest/gtest.h>

#include <random>

#ifdef TREV_HAVE_FCL
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/collision_object.h>
#include <fcl/geometry/shape/box.h>
#endif

namespace
{
using MeshQueries::TrianglesGroupBBox3D;
using P3 = MMPoint3d<double>;
using TriBox = MeshQueries::TriangleBBox3D<void>;

TrianglesGroupBBox3D Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return TrianglesGroupBBox3D(P3(x0, y0, z0), P3(x1, y1, z1));
}

TEST(GroupBox, EmptyBoxAnswersItsFixedValues)
{
    TrianglesGroupBBox3D empty, other;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Volume(), 0);
    // An empty box answers with the largest finite double, so a search for the nearest box prefers
    // one at an ordinary distance.
    EXPECT_EQ(empty.DistanceSqr(P3(1, 2, 3)), 1.7976931348623157e308);
    EXPECT_TRUE(empty == other);
    empty.Append(other);
    EXPECT_TRUE(empty.IsEmpty());
    auto const b = Box(1, 2, 3, 4, 6, 8);
    empty.Append(b);
    EXPECT_TRUE(empty == b);
    EXPECT_FALSE(TrianglesGroupBBox3D().Intersect(b, MMTransformMatrix()));
}

TEST(GroupBox, VolumeDistanceAppendAndComparison)
{
    auto b = Box(0, 0, 0, 2, 3, 4);
    EXPECT_EQ(b.Volume(), 24);
    // The volume is the signed product of the extents: corners in the wrong order are neither
    // swapped nor rejected, so 2 * -3 * 4 gives -24.
    EXPECT_EQ(Box(0, 0, 0, 2, -3, 4).Volume(), -24);
    EXPECT_EQ(b.DistanceSqr(P3(1, 1, 1)), 0);
    EXPECT_EQ(b.DistanceSqr(P3(2, 3, 4)), 0); // on a corner
    EXPECT_EQ(b.DistanceSqr(P3(1, 5, 1)), 4);
    // Each axis adds the square of its gap to the nearer face: 1 in x, 5 - 3 = 2 in y and 7 - 4 =
    // 3 in z.
    EXPECT_EQ(b.DistanceSqr(P3(-1, 5, 7)), 1 + 4 + 9);
    b.Append(Box(-1, 1, 1, 1, 5, 2));
    EXPECT_TRUE(b == Box(-1, 0, 0, 2, 5, 4));
    EXPECT_TRUE(b != Box(-1, 0, 0, 2, 5, 4.5));
    double const nan = std::nan("");
    // NaN is unequal even to itself, so two boxes built from the same values still differ.
    EXPECT_TRUE(Box(nan, 0, 0, 1, 1, 1) != Box(nan, 0, 0, 1, 1, 1));
}

TEST(GroupBox, DeltaVolumeOfATriangleBox)
{
    MMPoint3dIntegerTypes<long> const inside[3] = {{1, 1, 1}, {2, 2, 2}, {1, 2, 1}};
    MMPoint3dIntegerTypes<long> const outside[3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 5}};
    auto const b = Box(0, 0, 0, 4, 4, 4);
    TrianglesGroupBBox3D out;
    EXPECT_EQ(b.CalcDeltaVolumeOnAppending(TriBox::FromCorners(inside), out), 0);
    EXPECT_TRUE(out == b);
    // Only the upper z grows, from 4 to 5, so the volume goes from 64 to 80.
    EXPECT_EQ(b.CalcDeltaVolumeOnAppending(TriBox::FromCorners(outside), out), 16);
    EXPECT_TRUE(out == Box(0, 0, 0, 4, 4, 5));
    // An empty box counts as volume 0, and `out` is overwritten, not extended: it held the larger
    // box before this call.
    EXPECT_EQ(TrianglesGroupBBox3D().CalcDeltaVolumeOnAppending(TriBox::FromCorners(inside), out), 1);
    EXPECT_TRUE(out == Box(1, 1, 1, 2, 2, 2));
}

TEST(GroupBox, OrientedOverlapOnFacesAndEdges)
{
    auto const unit = Box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(unit.Intersect(unit, MMTransformMatrix()));
    MMTransformMatrix touch, overlap;
    // Faces that merely meet at x = 1 count as apart, while an overlap of 0.001 is enough to
    // intersect.
    touch.MakeTranslation(P3(1, 0, 0));
    overlap.MakeTranslation(P3(0.999, 0, 0));
    EXPECT_FALSE(unit.Intersect(unit, touch));
    EXPECT_TRUE(unit.Intersect(unit, overlap));
}

#ifdef TREV_HAVE_FCL
TEST(GroupBoxFclReference, OverlapAgreesWithFclOnRandomBoxes)
{
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> pos(-2, 2), size(0.2, 3), angle(-3.14159, 3.14159);
    int overlaps = 0, compared = 0, edgeOnly = 0;
    for (int i = 0; i < 4000; ++i)
    {
        P3 const amin(pos(rng), pos(rng), pos(rng)), asz(size(rng), size(rng), size(rng));
        P3 const bmin(pos(rng), pos(rng), pos(rng)), bsz(size(rng), size(rng), size(rng));
        P3 axis(pos(rng), pos(rng), pos(rng));
        if (!axis.Normalise())
            continue;
        double const turn = angle(rng);
        P3 const shift(pos(rng), pos(rng), pos(rng));
        MMTransformMatrix m;
        m.MakeRotation(P3(0, 0, 0), axis, turn);
        m.AddTranslation(shift);
        Eigen::Matrix3d const R = Eigen::AngleAxisd(turn, Eigen::Vector3d(axis.x, axis.y, axis.z)).toRotationMatrix();
        // The same placement in both libraries.
        P3 const probe(0.3, -1.2, 2.5);
        Eigen::Vector3d const e = R * Eigen::Vector3d(probe.x, probe.y, probe.z) + Eigen::Vector3d(shift.x, shift.y, shift.z);
        P3 const mine = m(probe, false);
        ASSERT_NEAR((mine - P3(e.x(), e.y(), e.z())).Length(), 0, 1e-9);

        // FCL centres a box on its own origin, so the translations below place centres, and `grow`
        // moves every face outwards without shifting the box. The smallest side is 0.2, so a
        // `grow` of -1e-3 leaves it positive.
        auto collides = [&](double grow) {
            auto a = std::make_shared<fcl::Boxd>(asz.x + 2 * grow, asz.y + 2 * grow, asz.z + 2 * grow);
            auto b = std::make_shared<fcl::Boxd>(bsz.x + 2 * grow, bsz.y + 2 * grow, bsz.z + 2 * grow);
            fcl::Transform3d ta = fcl::Transform3d::Identity();
            ta.translation() = Eigen::Vector3d(amin.x + asz.x / 2, amin.y + asz.y / 2, amin.z + asz.z / 2);
            fcl::Transform3d tb = fcl::Transform3d::Identity();
            tb.linear() = R;
            tb.translation() = R * Eigen::Vector3d(bmin.x + bsz.x / 2, bmin.y + bsz.y / 2, bmin.z + bsz.z / 2) +
                               Eigen::Vector3d(shift.x, shift.y, shift.z);
            fcl::CollisionObjectd oa(a, ta), ob(b, tb);
            fcl::CollisionRequestd request;
            fcl::CollisionResultd result;
            fcl::collide(&oa, &ob, request, result);
            return result.isCollision();
        };
        bool const shrunk = collides(-1e-3), grown = collides(1e-3);
        if (shrunk != grown)
            continue; // too close to touching to call
        bool const mineOverlap = TrianglesGroupBBox3D(amin, amin + asz).Intersect(TrianglesGroupBBox3D(bmin, bmin + bsz), m);
        EXPECT_EQ(mineOverlap, grown) << "case " << i;
        if (!grown)
        {
            // Cases that only an edge-edge axis separates.
            TrianglesGroupBBox3D const a(amin, amin + asz), b(bmin, bmin + bsz);
            bool face = false;
            for (P3 const& u : {P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1)})
                face = face || a._Separate(b, m, u) || a._Separate(b, m, m(u, true));
            // FCL found the boxes apart, but none of the six face directions separates them, so a
            // cross product of two edges must.
            edgeOnly += !face;
        }
        overlaps += grown;
        ++compared;
    }
    // These bounds keep the test from passing emptily: few cases may be skipped, and both answers
    // must occur more than 500 times.
    EXPECT_GT(compared, 3800);
    EXPECT_GT(overlaps, 500);
    EXPECT_LT(overlaps, compared - 500);
    EXPECT_GT(edgeOnly, 0) << "no case needed an edge-edge axis";
    RecordProperty("compared", compared);
    RecordProperty("overlaps", overlaps);
    RecordProperty("edgeOnly", edgeOnly);
}
#else
TEST(GroupBoxFclReference, Skipped) { GTEST_SKIP() << "FCL (libfcl-dev) was not found when the build was configured"; }
#endif
} // namespace
